// The login: the stored password of `pword` against what the user types, three tries.
#pragma once

#include <functional>
#include <string>

namespace tb::frame {

// The password box takes at most this many characters.
inline constexpr size_t kPasswordBoxWidth = 10;

// Both sides trimmed and upper-cased, compared in time that does not depend on where they
// differ. typed is cut to the box width first, as the box would.
bool passwordMatches(const std::string& typed, const std::string& stored);

// Overwrites the text before it is freed.
void wipe(std::string& s);

struct LoginHooks {
    // Shows the password dialog once; returns the typed text.
    std::function<std::string()> ask;
    // A wait message ("Sorry - incorrect password", "Contact Administrator for Password").
    std::function<void(const std::string&)> wait;
};

inline constexpr int kPasswordTries = 3;

// True when one of three tries matched. stored is wiped before returning.
bool runLogin(std::string& stored, const LoginHooks& hooks);

}  // namespace tb::frame
