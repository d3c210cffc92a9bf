/*
 * Checks a typed password against the stored one within a limited number of tries. runLogin asks
 * and reports through its hooks, and passwordMatches compares normalised copies. stored is used up
 * by runLogin, so another login needs it loaded again.
 */
#include "frame/password.h"

#include <algorithm>
#include <cctype>

namespace tb::frame {

namespace {

// The cut comes before the trim, so leading spaces use up width: with maxLen 10, three spaces and
// "abcdefgh" give "ABCDEFG".
std::string normalised(const std::string& s, size_t maxLen) {
    const size_t len = std::min(s.size(), maxLen);
    size_t b = 0;
    size_t e = len;
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    std::string out(s.begin() + static_cast<std::ptrdiff_t>(b),
                    s.begin() + static_cast<std::ptrdiff_t>(e));
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

void wipe(std::string& s) {
    // volatile keeps the compiler from dropping the zero writes as dead stores ahead of clear().
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

bool passwordMatches(const std::string& typed, const std::string& stored) {
    std::string a = normalised(typed, kPasswordBoxWidth);
    std::string b = normalised(stored, stored.size());
    // Runs over the longer of the two whatever the contents; a length difference counts
    // as a mismatch without an early exit.
    const size_t n = std::max(a.size(), b.size());
    // Needed because the shorter text is padded with zeros below, which a real zero character
    // would equal.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < n; ++i) {
        const auto x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        const auto y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        diff |= x ^ y;
    }
    wipe(a);
    wipe(b);
    return diff == 0;
}

bool runLogin(std::string& stored, const LoginHooks& hooks) {
    bool ok = false;
    for (int tries = 1; tries <= kPasswordTries && !ok; ++tries) {
        std::string typed = hooks.ask();
        ok = passwordMatches(typed, stored);
        wipe(typed);
        if (!ok) {
            hooks.wait("Sorry - incorrect password");
            if (tries == kPasswordTries) hooks.wait("Contact Administrator for Password");
        }
    }
    wipe(stored);
    return ok;
}

}  // namespace tb::frame
