// Entry masks and formats of bound fields in the family's notation: "!" upper case,
// "9" a digit, "X" any character, "A" a letter, "N" a letter or digit; other characters
// are literals stored with the text ("999-999-9999", "99:99"). Numeric masks may hold
// thousands commas and a point ("999,999.99"); dates show as mm/dd/yyyy.
#pragma once

#include <QString>
#include <optional>

#include "data/value.h"

namespace tb::ui {

// Type and width of what a control is bound to.
struct FieldInfo {
    char type = 'C';  // C N F D L M I Y T
    int width = 0;
    int decimals = 0;
};

class InputFormat {
  public:
    InputFormat() = default;
    // format: flags such as "!" (upper case as typed) and "K" (select all on entry).
    InputFormat(QString mask, QString format = {});

    const QString& mask() const { return mask_; }
    bool upper() const { return upper_; }
    bool selectOnEntry() const { return select_; }
    bool numericMask() const { return numeric_; }
    // Characters the mask allows to type into a text field (0 when free).
    int length() const { return int(mask_.size()); }

    // What a text box shows for a value.
    QString display(const data::Value& v, const FieldInfo& f) const;
    // The value typed text stands for; nullopt when it cannot be one (a bad date).
    std::optional<data::Value> parse(const QString& text, const FieldInfo& f) const;

    // Applies the mask to typed text: upper-cases, drops characters a position refuses,
    // keeps literals in place. Used while typing; returns the corrected text.
    QString conform(const QString& typed) const;
    // A Qt input mask for text masks with literals ("999-999-9999"), empty otherwise.
    QString qtInputMask(const FieldInfo& f) const;

    // Numeric layout from a numeric mask (digits before and after the point).
    int integerDigits() const { return intDigits_; }
    int decimalDigits() const { return decDigits_; }
    bool thousands() const { return commas_; }

  private:
    QString mask_;
    bool upper_ = false;
    bool select_ = false;
    bool numeric_ = false;
    bool commas_ = false;
    int intDigits_ = 0;
    int decDigits_ = 0;
};

// "12/31/2025": month, day, year; "  /  /    " for the empty date.
QString dateText(const data::Date& d);
// "1234567.5" with 2 decimals and commas -> "1,234,567.50".
QString formatNumber(const data::Decimal& d, int decimals, bool commas);
// Text to and from the runtime's UTF-8 values.
QString toQ(const std::string& s);
std::string fromQ(const QString& s);
// Without its trailing blanks.
QString trimRight(QString s);

}  // namespace tb::ui
