// Index key bytes: every value type encoded so that unsigned byte order is value order.
#pragma once

#include <cstdint>
#include <string>

#include "xbase/value.h"

namespace tb::xbase::cdx {

// How a tag's keys are made from expression values.
struct KeyType {
    Value::Kind kind = Value::Kind::Text;
    int width = 0;          // key length without the null prefix
    bool nullable = false;  // keys carry a one-byte null prefix

    int keyLength() const { return width + (nullable ? 1 : 0); }
    char fill() const { return kind == Value::Kind::Text ? ' ' : '\0'; }
};

// Key type of an expression result of the given kind; width is the text width.
KeyType keyTypeFor(Value::Kind kind, int textWidth, bool nullable);

// 8-byte sortable form of a double (big-endian, sign bit flipped or all bits inverted).
std::string doubleKey(double v);
double doubleFromKey(const std::string& key, size_t at = 0);

// The full key of a value; text is cut or space-padded to the width. Throws Error when
// the value cannot make a key of this type.
std::string encodeKey(const KeyType& type, const Value& v);

// A seek key: text shorter than the width stays short (a prefix seek).
std::string seekKey(const KeyType& type, const Value& v);

}  // namespace tb::xbase::cdx
