// The family's expressions as stored in index files and report layouts: compiled once
// against the names they use, evaluated many times. Never fed with text a user typed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace tb::xbase {

class ExprError : public Error {
  public:
    ExprError(const std::string& msg, size_t pos)
        : Error(msg + " at position " + std::to_string(pos + 1)), position(pos) {}
    size_t position;
};

// What a name in an expression stands for; type and width known before evaluation.
struct Binding {
    int slot = -1;
    Value::Kind kind = Value::Kind::Text;
    int width = 0;  // text width, numeric display width
    int decimals = 0;
};

// Resolves field references ("name" or "alias.name", "alias->name") and variables.
class Binder {
  public:
    virtual ~Binder() = default;
    virtual std::optional<Binding> bind(std::string_view alias, std::string_view name) const = 0;
};

// Supplies values for bound slots during evaluation.
class Row {
  public:
    virtual ~Row() = default;
    virtual Value value(int slot) const = 0;
    virtual bool deleted() const { return false; }
    virtual uint32_t recno() const { return 0; }
};

// Text comparison: "=", "<>", "<" and the like ignore trailing blanks on both sides (so
// "AS" = "ASPHALT" is false); "==" compares byte for byte, full width. Numbers of N fields
// and literals are computed exactly (Decimal), anything with a double or a "/" as double.
// A null operand gives null. Text results are not padded: a key builder pads to width().
class Expr {
  public:
    // Throws ExprError with the position of a syntax or type error.
    static Expr compile(std::string_view text, const Binder& binder);

    Value eval(const Row& row) const;
    Value::Kind kind() const;  // result type
    int width() const;         // result width (the key length of a character tag)
    int decimals() const;
    const std::string& text() const;

    Expr();
    ~Expr();
    Expr(Expr&&) noexcept;
    Expr& operator=(Expr&&) noexcept;
    Expr(const Expr&);
    Expr& operator=(const Expr&);

  private:
    struct Impl;
    std::shared_ptr<const Impl> d;
};

}  // namespace tb::xbase
