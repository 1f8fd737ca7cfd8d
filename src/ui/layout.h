#pragma once
// The window's controls as the form lays them out: each one's name, place and size in
// twips from the window's top-left corner, the text it starts with and its
// face. The window is built from this table and the background picture is
// painted to it, so the red blocks stay under the controls. Plain data, no
// toolkit: the picture generator reads it without the widgets.

namespace vorlix::ui {

// 15 twips to a device-independent pixel.
constexpr int twips(int t) {
    return (t + 7) / 15;
}

namespace layout {

// The designed faces: 8.25 and 9.75 point "MS Sans Serif", 12 point "Arial".
// Inherited: the window's own face, not set on the control.
enum Face { Inherited, Sans825, Sans825Bold, Sans975Bold, Arial12Bold };

struct Control {
    const char* name;
    int left, top, width, height;
    const char* caption;
    Face face;
};

// clang-format off
// The window itself: its caption is the title.
constexpr Control kForm        {"Vorlix",          0,    0, 8475, 5265, "Vorlix BETA",               Sans825};
// Stretched over the whole window once the window is placed.
constexpr Control kBackGround  {"BackGround",   7200, 4320, 2895, 1455, "",                          Inherited};
constexpr Control kLabel1      {"Label1",       1500, 3900, 5415, 1275, "Vorlix BETA Release",       Arial12Bold};
// The switches take their pictures' size.
constexpr Control kImageSndRec {"ImageSndRec",  3060, 2400, 1005,  615, "",                          Inherited};
constexpr Control kImageVoc2Wav{"ImageVoc2Wav", 4380, 2400, 1005,  615, "",                          Inherited};
// The bank's column.
constexpr Control kCommand1    {"Command1",      540,  405, 2055,  375, "Locate RTS...",             Sans975Bold};
constexpr Control kText1       {"Text1",         540,  885, 2055,  375, "RTS File",                  Sans975Bold};
constexpr Control kFile1       {"File1",         540, 1365, 2055, 2250, "",                          Sans975Bold};
// The order list's column.
constexpr Control kCreateRTS   {"CreateRTS",    5925,  405, 2055,  375, "Create RTS...",             Sans975Bold};
constexpr Control kText2       {"Text2",        5925,  885, 2055,  375, "MyCool.rts",                Sans975Bold};
constexpr Control kSoundNames  {"SoundNames",   5925, 1365, 2055, 2460, "",                          Sans975Bold};
// The middle: a loose sound, listening, sending, quitting.
constexpr Control kLocateVocWav{"LocateVocWav", 2820,  420, 2835,  375, "Locate voc or wav file...", Sans975Bold};
constexpr Control kWVFilename  {"WVFilename",   2820,  900, 2175,  375, "",                          Inherited};
constexpr Control kAddVocWav   {"AddVocWav",    4980,  900,  615,  375, ">>",                        Sans825Bold};
constexpr Control kCommand4    {"Command4",     2880, 1440, 2715,  375, "{ Listen }",                Sans825Bold};
constexpr Control kCommand2    {"Command2",     2880, 1860, 2715,  375, "Send to Order List >>",     Sans825Bold};
constexpr Control kQuit        {"Quit",         2880, 3240, 2715,  375, "Quit!",                     Sans825Bold};
// clang-format on

} // namespace layout
} // namespace vorlix::ui
