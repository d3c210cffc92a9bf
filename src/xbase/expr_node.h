// Compiled expression tree shared by the parser, the evaluator and the function table.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/expr.h"

namespace tb::xbase::exprimpl {

enum class Op : uint8_t {
    Const,
    Field,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Eq,       // = and <> compare text with trailing blanks ignored
    ExactEq,  // == compares text byte for byte
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    Call
};

struct FuncDef;
struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
    Op op = Op::Const;
    Value::Kind kind = Value::Kind::Text;
    int width = 0;
    int decimals = 0;
    size_t pos = 0;
    Value constant;
    int slot = -1;
    const FuncDef* fn = nullptr;
    std::vector<NodePtr> args;

    bool isConst() const { return op == Op::Const; }
};

// Sets kind, width and decimals of a call from its arguments; throws ExprError on misuse.
using TypeFn = void (*)(Node& call);
using EvalFn = Value (*)(const Node& call, const std::vector<Value>& args, const Row& row);

struct FuncDef {
    const char* name;
    int minArgs;
    int maxArgs;
    TypeFn type;
    EvalFn eval;
    bool pure;      // may be folded when every argument is constant
    bool nullSafe;  // receives null arguments instead of giving null
};

// Exact name, or an abbreviation of at least four letters. Null when unknown.
const FuncDef* findFunction(std::string_view upperName);

bool isNumericKind(Value::Kind k);
bool isDateKind(Value::Kind k);

Value evalNode(const Node& n, const Row& row);
void typeOperator(Node& n);  // unary and binary operators

// Shared text conversions.
std::string strNumber(const Value& v, int width, int dec);  // as STR(): rounds half away from zero
std::string dtoc(Date d);                                   // mm/dd/yyyy, "  /  /    " when empty
std::string ttoc(DateTime t, int form);                     // 0: mm/dd/yyyy hh:mm:ss AM, 1: digits
std::string transform(const Value& v, std::string_view picture, int width, int dec);
int transformWidth(Value::Kind kind, std::string_view picture, int width, int dec);

[[noreturn]] void typeMismatch(size_t pos);

}  // namespace tb::xbase::exprimpl
