#include "order/order_list.h"

#include <array>

#include "rts/fileio.h"
#include "rts/text.h"
#include "rts/writer.h"

namespace vorlix {

bool isListed(const OrderList& list, std::string_view candidate) {
    const std::string wanted = upperText(candidate);
    for (int i = 0; i < kOrderCapacity; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const std::string listed = at < list.SoundNames.size() ? list.SoundNames[at] : std::string();
        if (upperText(listed) == wanted) return true;
    }
    return false;
}

std::string duplicateMessage(std::string_view candidate) {
    // A loose file's name may hold a line break: it must not split the message.
    return "You already have a file named " + printable(candidate) +
           "!  All sounds must have a unique filename.";
}

namespace {

// The name becomes a file inside the working folder: it must not lead out of it.
bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string_view::npos) return false;
#ifdef _WIN32
    if (name.find_first_of("\\:") != std::string_view::npos) return false;
#endif
    return true;
}

} // namespace

std::optional<Error> addSound(VorlixVariables& v, OrderList& list, OrderButtons& buttons,
                              const std::string& path, const std::string& name) {
    if (list.full())
        return Error{name, "cannot be added: the order list already holds " +
                               std::to_string(kOrderCapacity) + " sounds"};
    if (!isPlainName(name)) return Error{name, "cannot be added: it is not a plain file name"};
    if (isListed(list, name))
        return Error{name, "cannot be added: a sound of that name is listed already"};
    const std::string copy = v.WorkingFolder + name;
    if (auto err = copyFileSafely(toPath(path), toPath(copy)); !err.empty())
        return Error{path, "cannot be copied to " + copy + ": " + err};

    v.SoundPath = path;
    v.SoundName = name;
    list.Container.push_back(copy);
    list.SoundNames.push_back(name);
    if (list.count() > kOrderCapacity - 1) {
        buttons.CreateRTS = true;
        buttons.Command2 = false;
        buttons.LocateVocWav = false;
    }
    buttons.AddVocWav = false;
    return std::nullopt;
}

std::optional<Error> AddToOrderList(VorlixVariables& v, OrderList& list, OrderButtons& buttons) {
    // Copies: addSound sets both fields from its arguments.
    const std::string path = v.SoundPath, name = v.SoundName;
    return addSound(v, list, buttons, path, name);
}

void locatedNameChanged(OrderButtons& buttons, std::string_view wvFilename) {
    if (!wvFilename.empty()) buttons.AddVocWav = true;
}

std::optional<Error> writeOrderList(const OrderList& list, const std::string& fileName,
                                    const std::string& folder) {
    if (list.count() != kOrderCapacity || list.SoundNames.size() != list.Container.size())
        return Error{fileName, "cannot be created: a bank needs exactly " +
                                   std::to_string(kOrderCapacity) + " sounds"};
    if (!isPortableFileName(fileName))
        return Error{fileName, "cannot be created: this is not a usable file name (it must not "
                               "hold \\ / : * ? \" < > | or control characters)"};

    std::array<std::string, kSounds> names;
    for (int i = 0; i < kSounds; ++i) names[static_cast<std::size_t>(i)] = list.SoundNames[static_cast<std::size_t>(i)];
    const std::array<std::string, kSounds> entries = deriveEntryNames(names);
    std::array<BankSound, kSounds> sounds;
    for (std::size_t i = 0; i < sounds.size(); ++i)
        sounds[i] = BankSound{toPath(list.Container[i]), entries[i], true};
    return writeBank(toPath(withSep(folder) + fileName), sounds);
}

} // namespace vorlix
