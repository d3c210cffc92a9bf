// What the runtime needs to ask or tell the user; the form framework supplies it.
#pragma once

#include <string_view>

namespace tb::data {

class Prompts {
  public:
    virtual ~Prompts() = default;
    // Yes/No message box with a warning icon; true for Yes.
    virtual bool question(std::string_view text) = 0;
    // Message box with an OK button.
    virtual void message(std::string_view text) = 0;
    // Wait window.
    virtual void wait(std::string_view text) = 0;
};

}  // namespace tb::data
