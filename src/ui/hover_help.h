#pragma once
// The help line's texts, one per control the pointer can be over. The composed
// ones take, as arguments, what they show at the moment of the movement.

#include <string>
#include <string_view>

#include <QString>

namespace vorlix::help {

inline constexpr char kCommand1[] = "Locate any RTS File, and listen to any of the 10 sounds.  You "
                                    "are able to use any of these sounds for your new RTS.";
inline constexpr char kText1[] = "This field displays the name of the currently opened RTS File.";
inline constexpr char kLocateVocWav[] =
    "Locate any VOC, or WAV file.  You will hear the sound as you open it, and can use the >> "
    "Button to send the file to your Order List.";
inline constexpr char kWVFilename[] =
    "This is the name of the VOC, or WAV file that you Located using the Button above.";
inline constexpr char kAddVocWav[] = "Send the Located VOC, or WAV file to your Order List.";
inline constexpr char kCommand4[] = "Listen to any of the sounds from an RTS file.  You can also "
                                    "double click any of the files from your RTS Contents list.";
inline constexpr char kCommand2[] =
    "You can use any of the sounds in an existing RTS File, by highlighting the sound from the "
    "list on the right, and selecting this button to put it in the Order List.";
inline constexpr char kQuit[] = "Exit Vorlix.  Any opened RTS files will be closed, and all "
                                "temporary files will be erased upon exiting this program.";
inline constexpr char kSoundNames[] =
    "This is the Order List.  All of the sounds that you want to use will appear in this list, and "
    "will be recorded in this exact order.";
inline constexpr char kBackGround[] = "";

// The inserted texts are shown as they stand, their control characters
// written out (printable()): a file name cannot break or hide the line.
// The contents list, naming the opened bank as Text1 shows it.
std::string file1(std::string_view text1);
// "Create RTS...", naming the file as Text2 holds it.
std::string createRts(std::string_view text2);
// Text2: a carriage return (code 13), then where the file will be written:
// the current folder (upper-cased where the file system ignores case) and the
// name as typed.
std::string text2(std::string_view currentFolder, std::string_view text2);
// The mode switches, from whether image 0 (OFF) of the switch is visible.
// Where the built-in player plays, the Sound Recorder switch's text goes on
// to say what the switch does for it.
std::string imageSndRec(bool image0Visible, bool builtInPlayer = false);
std::string imageVoc2Wav(bool image0Visible);

// The text as the help line shows it: Qt's label draws a lone carriage return
// as nothing, so it becomes a line feed there.
QString shown(std::string_view text);

} // namespace vorlix::help
