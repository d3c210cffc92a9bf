/*
 * Turns the text of an expression into a tree of typed nodes once, then evaluates that tree for
 * any number of rows. Lexer cuts the text into tokens closed by an End token. Parser walks them by
 * recursive descent, one method per precedence level, resolves names through the Binder and has
 * operator and call nodes typed as they are built; subtrees over constants collapse on the way.
 * Expr keeps the finished tree behind a shared const pointer, so compile must come before eval,
 * and the Row given to eval must number its slots as the Binder did.
 */
#include "xbase/expr.h"

#include <cctype>

#include "xbase/expr_node.h"

namespace tb::xbase {

using namespace exprimpl;

namespace {

enum class Tok {
    End,
    Ident,
    Number,
    String,
    DateLit,
    True,
    False,
    And,
    Or,
    Not,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Eq,
    ExactEq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    LParen,
    RParen,
    Comma,
    Dot,
    Arrow
};

// pos is the zero-based offset of the token's first character; ExprError adds one for display.
// text is filled for names, numbers, strings and date literals, without quotes or braces, and
// stays empty for operators.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    size_t pos = 0;
};

// The result has the same length as the input, which lets lexOne skip a dot word by its size. The
// cast to unsigned char is needed because toupper is undefined for negative char values.
std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Keeps a view, not a copy, so the text must outlive run(). The tokens own their strings and do
// not depend on it afterwards.
class Lexer {
  public:
    explicit Lexer(std::string_view s) : s_(s) {}

    // The list ends with an End token even for blank text, so the parser can look at the current
    // token without a bounds check. The loop terminates because lexOne either advances i_ or
    // throws.
    std::vector<Token> run() {
        std::vector<Token> out;
        while (true) {
            while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
            Token t;
            t.pos = i_;
            if (i_ >= s_.size()) {
                out.push_back(t);
                return out;
            }
            // The previous kind is passed along because a lone dot is a qualifier after a name and
            // an error elsewhere.
            lexOne(t, out.empty() ? Tok::End : out.back().kind);
            out.push_back(std::move(t));
        }
    }

  private:
    // ".AND." and friends; returns the word when one starts at i_.
    std::string dotWord() const {
        // Looks ahead without moving i_. The letters must be closed by a second dot, so ".AND."
        // matches while ".NAME" at the end of the text yields an empty string and is left for the
        // qualifier test.
        size_t j = i_ + 1;
        while (j < s_.size() && std::isalpha(static_cast<unsigned char>(s_[j]))) ++j;
        if (j >= s_.size() || s_[j] != '.' || j == i_ + 1) return {};
        std::string w = upper(s_.substr(i_ + 1, j - i_ - 1));
        if (w == "AND" || w == "OR" || w == "NOT" || w == "T" || w == "F" || w == "Y" || w == "N")
            return w;
        return {};
    }

    void lexOne(Token& t, Tok prev) {
        char c = s_[i_];
        auto two = [&](char next) { return i_ + 1 < s_.size() && s_[i_ + 1] == next; };
        if (identStart(c)) {
            size_t j = i_;
            while (j < s_.size() && identChar(s_[j])) ++j;
            t.kind = Tok::Ident;
            // Names are upper-cased here, so the Binder and findFunction receive upper case
            // whatever the stored text used.
            t.text = upper(s_.substr(i_, j - i_));
            i_ = j;
            return;
        }
        // A number may start with a dot if a digit follows: in ".5" the first digit loop consumes
        // nothing and the fraction branch takes the rest.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i_ + 1 < s_.size() &&
             std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
            size_t j = i_;
            while (j < s_.size() && std::isdigit(static_cast<unsigned char>(s_[j]))) ++j;
            // The dot belongs to the number only when a digit comes after it. In "5.AND." the
            // number therefore stops at 5 and the dot is left to open the logical operator.
            if (j < s_.size() && s_[j] == '.' && j + 1 < s_.size() &&
                std::isdigit(static_cast<unsigned char>(s_[j + 1]))) {
                ++j;
                while (j < s_.size() && std::isdigit(static_cast<unsigned char>(s_[j]))) ++j;
            }
            t.kind = Tok::Number;
            t.text = std::string(s_.substr(i_, j - i_));
            i_ = j;
            return;
        }
        if (c == '\'' || c == '"' || c == '[') {
            // There is no escape: a string runs to the first matching closer. A quote of one sort
            // can stand inside a string delimited by another, as in ["].
            char close = c == '[' ? ']' : c;
            size_t j = s_.find(close, i_ + 1);
            if (j == std::string_view::npos) throw ExprError("Missing end of string", i_);
            t.kind = Tok::String;
            t.text = std::string(s_.substr(i_ + 1, j - i_ - 1));
            i_ = j + 1;
            return;
        }
        if (c == '{') {
            size_t j = s_.find('}', i_ + 1);
            if (j == std::string_view::npos) throw ExprError("Missing }", i_);
            // The braces' content is passed on raw; dateLiteral checks it when the parser reaches
            // the token.
            t.kind = Tok::DateLit;
            t.text = std::string(s_.substr(i_ + 1, j - i_ - 1));
            i_ = j + 1;
            return;
        }
        if (c == '.') {
            // Dot words are tried before the qualifier, so "A.AND.B" is a conjunction and not a
            // field AND of alias A.
            std::string w = dotWord();
            if (!w.empty()) {
                t.kind = w == "AND"               ? Tok::And
                         : w == "OR"              ? Tok::Or
                         : w == "NOT"             ? Tok::Not
                         : (w == "T" || w == "Y") ? Tok::True
                                                  : Tok::False;
                // Two more than the word, for the dots on both sides.
                i_ += w.size() + 2;
                return;
            }
            if (prev == Tok::Ident && i_ + 1 < s_.size() && identStart(s_[i_ + 1])) {
                t.kind = Tok::Dot;
                ++i_;
                return;
            }
            throw ExprError("Syntax error", i_);
        }
        size_t len = 1;
        switch (c) {
            case '+':
                t.kind = Tok::Plus;
                break;
            case '-':
                // "->" is matched greedily, so a minus directly followed by ">" is taken as the
                // alias arrow.
                if (two('>')) {
                    t.kind = Tok::Arrow;
                    len = 2;
                } else {
                    t.kind = Tok::Minus;
                }
                break;
            case '*':
                t.kind = Tok::Star;
                break;
            case '/':
                t.kind = Tok::Slash;
                break;
            case '%':
                t.kind = Tok::Percent;
                break;
            case '(':
                t.kind = Tok::LParen;
                break;
            case ')':
                t.kind = Tok::RParen;
                break;
            case ',':
                t.kind = Tok::Comma;
                break;
            case '#':
                t.kind = Tok::Ne;
                break;
            case '=':
                t.kind = two('=') ? Tok::ExactEq : Tok::Eq;
                len = two('=') ? 2 : 1;
                break;
            case '!':
                t.kind = two('=') ? Tok::Ne : Tok::Not;
                len = two('=') ? 2 : 1;
                break;
            case '<':
                if (two('>')) {
                    t.kind = Tok::Ne;
                    len = 2;
                } else if (two('=')) {
                    t.kind = Tok::Le;
                    len = 2;
                } else {
                    t.kind = Tok::Lt;
                }
                break;
            case '>':
                t.kind = two('=') ? Tok::Ge : Tok::Gt;
                len = two('=') ? 2 : 1;
                break;
            default:
                throw ExprError("Syntax error", i_);
        }
        i_ += len;
    }

    std::string_view s_;
    size_t i_ = 0;
};

// Reads at most maxLen digits and advances i past them; -1 means there was no digit at all, which
// keeps it apart from a real 0. The callers' limits of 2 and 4 also rule out overflow.
int parseDigits(std::string_view s, size_t& i, int maxLen) {
    int v = 0, n = 0;
    while (i < s.size() && n < maxLen && std::isdigit(static_cast<unsigned char>(s[i]))) {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    return n == 0 ? -1 : v;
}

// {^yyyy-mm-dd[ hh:mm[:ss] [AM|PM]]}, {mm/dd/yyyy}, {} and {  /  /    } for the empty date.
Value dateLiteral(const std::string& text, size_t pos) {
    std::string_view s = text;
    // Nothing but blanks and separators means the empty date. Past this test a non-blank character
    // is certain to exist, so s[i] below is in range.
    size_t b = s.find_first_not_of(" /-.:,");
    if (b == std::string_view::npos) return Value::date(Date{});
    size_t i = s.find_first_not_of(' ');
    int y, m, d;
    // Consumes one separator if it is in the given set and reports whether it did. The set is
    // checked for each gap separately, so "2024-01/02" passes too.
    auto sep = [&](std::string_view seps) {
        if (i < s.size() && seps.find(s[i]) != std::string_view::npos) {
            ++i;
            return true;
        }
        return false;
    };
    // The caret selects year-month-day order; without it the month comes first. A missing
    // separator turns the parts after it into -1, which ends in the error below.
    if (s[i] == '^') {
        ++i;
        y = parseDigits(s, i, 4);
        bool ok = sep("-/.");
        m = ok ? parseDigits(s, i, 2) : -1;
        ok = ok && sep("-/.");
        d = ok ? parseDigits(s, i, 2) : -1;
    } else {
        m = parseDigits(s, i, 2);
        bool ok = sep("/-.");
        d = ok ? parseDigits(s, i, 2) : -1;
        ok = ok && sep("/-.");
        y = ok ? parseDigits(s, i, 4) : -1;
    }
    Date date = (y < 0 || m < 0 || d < 0) ? Date{} : Date::fromYmd(y, m, d);
    // The date is converted back and compared with the parsed parts, so a day or month that does
    // not survive the round trip is rejected instead of stored as some other day.
    int cy, cm, cd;
    date.toYmd(cy, cm, cd);
    if (date.empty() || cy != y || cm != m || cd != d)
        throw ExprError("Date/Datetime evaluates to an invalid value", pos);
    while (i < s.size() && (s[i] == ' ' || s[i] == ',')) ++i;
    if (i >= s.size()) return Value::date(date);
    int hh = parseDigits(s, i, 2), mi = 0, ss = 0;
    // Minutes and seconds stay 0 when their colon is absent, but a colon with no digits gives -1
    // and fails the range test.
    if (sep(":")) mi = parseDigits(s, i, 2);
    if (sep(":")) ss = parseDigits(s, i, 2);
    while (i < s.size() && s[i] == ' ') ++i;
    // Everything left after the time must be AM, PM or nothing, so trailing text is caught here.
    std::string ampm = upper(s.substr(i));
    // 12 PM stays 12 and 12 AM becomes 0; other PM hours gain 12.
    if (ampm == "PM" && hh < 12) hh += 12;
    if (ampm == "AM" && hh == 12) hh = 0;
    if (hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 || ss > 59 ||
        !(ampm.empty() || ampm == "AM" || ampm == "PM"))
        throw ExprError("Date/Datetime evaluates to an invalid value", pos);
    // The time is stored as milliseconds since midnight: 1:05:30 PM becomes ((13 * 60 + 5) * 60 +
    // 30) * 1000 = 47130000.
    return Value::datetime(DateTime{date.jdn, ((hh * 60 + mi) * 60 + ss) * 1000});
}

// Stands in for a row while constants are folded. Folded operands hold no fields, so value() is
// there to satisfy the interface.
class NoRow : public Row {
  public:
    Value value(int) const override { return {}; }
};

// Precedence from loose to tight: OR, AND, NOT, relations, + and -, * / and %, sign, primary. Each
// level calls the next tighter one for its operands. Tokens are not changed after construction, so
// references to them stay valid during the parse.
class Parser {
  public:
    Parser(std::vector<Token> toks, const Binder& binder) : t_(std::move(toks)), binder_(binder) {}

    NodePtr parseAll() {
        NodePtr n = parseOr();
        // Parsing stops at the first token that cannot continue the expression. Anything but End
        // is then an error, and a leftover ")" is reported as a missing opening one.
        if (peek().kind != Tok::End) {
            if (peek().kind == Tok::RParen) throw ExprError("Missing (", peek().pos);
            throw ExprError("Syntax error", peek().pos);
        }
        return n;
    }

  private:
    const Token& peek() const { return t_[i_]; }
    // Does not move past the final End token, so peek() stays in range however often this is
    // called after the end.
    const Token& next() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }
    bool accept(Tok k) {
        if (peek().kind != k) return false;
        ++i_;
        return true;
    }

    // Also builds unary nodes, with b null and one argument. The operands must be in place before
    // typeOperator runs because it reads their kinds; a mismatch is reported at the operator's
    // position.
    NodePtr binary(Op op, NodePtr a, NodePtr b, size_t pos) {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->pos = pos;
        n->args.push_back(std::move(a));
        if (b) n->args.push_back(std::move(b));
        typeOperator(*n);
        return fold(std::move(n));
    }

    // Evaluates operators and pure calls over constants once, keeping the declared shape.
    NodePtr fold(NodePtr n) {
        // A function whose result depends on the row must not be marked pure: with no arguments
        // the loop below finds no obstacle and the call would be evaluated once, against NoRow.
        if (n->op == Op::Call && !n->fn->pure) return n;
        for (const auto& a : n->args)
            if (!a->isConst()) return n;
        Value v = evalNode(*n, NoRow());
        // Kind, width and decimals are left as typed. In 2 * 3 + 4 the product folds to 6 with
        // width 2, then the sum folds to 10 with width 3, the same width unfolded operands would
        // give.
        n->args.clear();
        n->op = Op::Const;
        n->constant = std::move(v);
        return n;
    }

    NodePtr parseOr() {
        NodePtr a = parseAnd();
        while (peek().kind == Tok::Or) {
            // The operator is consumed in a statement of its own, since the order in which
            // function arguments are evaluated is not fixed and the right operand must start after
            // it. The other binary levels do likewise.
            size_t pos = next().pos;
            a = binary(Op::Or, std::move(a), parseAnd(), pos);
        }
        return a;
    }

    NodePtr parseAnd() {
        NodePtr a = parseNot();
        while (peek().kind == Tok::And) {
            size_t pos = next().pos;
            a = binary(Op::And, std::move(a), parseNot(), pos);
        }
        return a;
    }

    // NOT binds looser than a relation, so !A = B negates the comparison. It is not accepted
    // directly as a right operand of one: A = !B needs parentheses around !B.
    NodePtr parseNot() {
        Depth guard(*this, peek().pos);
        if (peek().kind == Tok::Not) {
            size_t pos = next().pos;
            return binary(Op::Not, parseNot(), nullptr, pos);
        }
        return parseRel();
    }

    // Relations chain to the left: 1 < 2 = .T. compares the result of 1 < 2 with .T. and is true.
    NodePtr parseRel() {
        NodePtr a = parseAdd();
        while (true) {
            Op op;
            switch (peek().kind) {
                case Tok::Eq:
                    op = Op::Eq;
                    break;
                case Tok::ExactEq:
                    op = Op::ExactEq;
                    break;
                case Tok::Ne:
                    op = Op::Ne;
                    break;
                case Tok::Lt:
                    op = Op::Lt;
                    break;
                case Tok::Gt:
                    op = Op::Gt;
                    break;
                case Tok::Le:
                    op = Op::Le;
                    break;
                case Tok::Ge:
                    op = Op::Ge;
                    break;
                default:
                    return a;
            }
            size_t pos = next().pos;
            a = binary(op, std::move(a), parseAdd(), pos);
        }
    }

    // The loop makes the chain left-associative: 10 - 4 - 3 is (10 - 4) - 3 = 3. Recursing on the
    // right side would give 9.
    NodePtr parseAdd() {
        NodePtr a = parseMul();
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus) {
            Op op = peek().kind == Tok::Plus ? Op::Add : Op::Sub;
            size_t pos = next().pos;
            a = binary(op, std::move(a), parseMul(), pos);
        }
        return a;
    }

    // Operands come from parseUnary, so a sign binds tighter than the product and 5 * -2 needs no
    // parentheses.
    NodePtr parseMul() {
        NodePtr a = parseUnary();
        while (true) {
            Op op;
            switch (peek().kind) {
                case Tok::Star:
                    op = Op::Mul;
                    break;
                case Tok::Slash:
                    op = Op::Div;
                    break;
                case Tok::Percent:
                    op = Op::Mod;
                    break;
                default:
                    return a;
            }
            size_t pos = next().pos;
            a = binary(op, std::move(a), parseUnary(), pos);
        }
    }

    NodePtr parseUnary() {
        Depth guard(*this, peek().pos);
        if (peek().kind == Tok::Minus) {
            size_t pos = next().pos;
            return binary(Op::Neg, parseUnary(), nullptr, pos);
        }
        if (peek().kind == Tok::Plus) {
            size_t pos = next().pos;
            NodePtr a = parseUnary();
            // A unary plus leaves no node behind, so typeOperator does not see it and the
            // operand's type has to be checked here.
            if (!isNumericKind(a->kind)) typeMismatch(pos);
            return a;
        }
        return parsePrimary();
    }

    static NodePtr constant(Value v, Value::Kind kind, int width, int dec, size_t pos) {
        auto n = std::make_unique<Node>();
        n->op = Op::Const;
        n->constant = std::move(v);
        n->kind = kind;
        n->width = width;
        n->decimals = dec;
        n->pos = pos;
        return n;
    }

    // Damaged index files must not exhaust the stack.
    struct Depth {
        // Counts active recursion and releases it on scope exit, also when an error unwinds. A
        // parenthesis level passes three guards (NOT, sign, primary), so a plain operand inside 99
        // pairs reaches exactly 300 and one more pair throws.
        explicit Depth(Parser& p, size_t pos) : p(p) {
            if (++p.depth_ > kMaxDepth) throw ExprError("Expression is too complex", pos);
        }
        ~Depth() { --p.depth_; }
        Parser& p;
    };
    static constexpr int kMaxDepth = 300;

    NodePtr parsePrimary() {
        Depth guard(*this, peek().pos);
        // The token is consumed before its kind is known to be valid; errors therefore use t.pos
        // and not the current position.
        const Token& t = next();
        switch (t.kind) {
            case Tok::Number: {
                Decimal d;
                if (!Decimal::parse(t.text, d)) throw ExprError("Numeric overflow", t.pos);
                // The width of a number is the length of its spelling, so 12.5 has width 4. The
                // sign is not part of it, being a separate operator.
                return constant(Value::number(d), Value::Kind::Number,
                                static_cast<int>(t.text.size()), d.scale, t.pos);
            }
            case Tok::String:
                return constant(Value::text(t.text), Value::Kind::Text,
                                static_cast<int>(t.text.size()), 0, t.pos);
            case Tok::DateLit: {
                Value v = dateLiteral(t.text, t.pos);
                // The kind is taken from the value, because the same braces give a Date or, with a
                // time part, a DateTime.
                return constant(v, v.kind(), 8, 0, t.pos);
            }
            case Tok::True:
            case Tok::False:
                return constant(Value::logical(t.kind == Tok::True), Value::Kind::Logical, 1, 0,
                                t.pos);
            case Tok::LParen: {
                // Parentheses restart at the loosest level and produce no node; the grouping lives
                // in the shape of the tree.
                NodePtr n = parseOr();
                if (!accept(Tok::RParen)) throw ExprError("Missing )", peek().pos);
                return n;
            }
            case Tok::Ident:
                return parseName(t);
            case Tok::End:
                throw ExprError("Missing operand", t.pos);
            default:
                throw ExprError("Syntax error", t.pos);
        }
    }

    NodePtr parseName(const Token& t) {
        // A name followed by "(" is a function call and is not offered to the Binder, so a field
        // and a function may share a name.
        if (accept(Tok::LParen)) return parseCall(t);
        std::string alias, name = t.text;
        size_t pos = t.pos;
        if (peek().kind == Tok::Dot || peek().kind == Tok::Arrow) {
            next();
            const Token& f = next();
            if (f.kind != Tok::Ident) throw ExprError("Syntax error", f.pos);
            alias = name;
            name = f.text;
        }
        // alias is empty for an unqualified name. Resolution happens once, here; evaluation uses
        // just the slot number.
        std::optional<Binding> b = binder_.bind(alias, name);
        if (!b) {
            std::string shown = alias.empty() ? name : alias + "." + name;
            throw ExprError("Variable '" + shown + "' is not found", pos);
        }
        auto n = std::make_unique<Node>();
        n->op = Op::Field;
        n->slot = b->slot;
        n->kind = b->kind;
        n->width = b->width;
        n->decimals = b->decimals;
        n->pos = pos;
        // Dates and logicals get fixed widths whatever the Binder reported, matching what literals
        // and operators of these kinds use.
        switch (n->kind) {
            case Value::Kind::Date:
            case Value::Kind::DateTime:
                n->width = 8;
                break;
            case Value::Kind::Logical:
                n->width = 1;
                break;
            default:
                break;
        }
        return n;
    }

    NodePtr parseCall(const Token& t) {
        // The node keeps this raw pointer and evaluation reads it, so the definition must live as
        // long as the expression.
        const FuncDef* fn = findFunction(t.text);
        if (!fn) throw ExprError("Unknown function '" + t.text + "'", t.pos);
        auto n = std::make_unique<Node>();
        n->op = Op::Call;
        n->fn = fn;
        n->pos = t.pos;
        if (!accept(Tok::RParen)) {
            do {
                n->args.push_back(parseOr());
            } while (accept(Tok::Comma));
            if (!accept(Tok::RParen)) throw ExprError("Missing )", peek().pos);
        }
        int count = static_cast<int>(n->args.size());
        // The count is checked before the type step, so fn->type can rely on at least minArgs and
        // at most maxArgs arguments, each already typed.
        if (count < fn->minArgs) throw ExprError("Too few arguments", t.pos);
        if (count > fn->maxArgs) throw ExprError("Too many arguments", t.pos);
        fn->type(*n);
        return fold(std::move(n));
    }

    std::vector<Token> t_;
    size_t i_ = 0;
    int depth_ = 0;
    // Needed during the parse alone; the finished tree holds no reference to the Binder.
    const Binder& binder_;
};

}  // namespace

// Not modified after compile, so copies of an Expr share one tree.
struct Expr::Impl {
    std::string text;
    NodePtr root;
};

Expr Expr::compile(std::string_view text, const Binder& binder) {
    auto impl = std::make_shared<Impl>();
    impl->text = std::string(text);
    // A syntax or type error throws from here or the next line, before an Expr exists, so callers
    // do not get a half-built one.
    Parser p(Lexer(text).run(), binder);
    impl->root = p.parseAll();
    Expr e;
    e.d = std::move(impl);
    return e;
}

Value Expr::eval(const Row& row) const {
    // A default-constructed or moved-from Expr has no tree. Evaluating it throws, while the
    // accessors below answer with Null, 0 or an empty text.
    if (!d || !d->root) throw Error("Empty expression");
    return evalNode(*d->root, row);
}

Value::Kind Expr::kind() const { return d && d->root ? d->root->kind : Value::Kind::Null; }
int Expr::width() const { return d && d->root ? d->root->width : 0; }
int Expr::decimals() const { return d && d->root ? d->root->decimals : 0; }
// Returns a reference, valid while this Expr or a copy sharing its tree is alive; the static
// string serves the case without a tree.
const std::string& Expr::text() const {
    static const std::string none;
    return d ? d->text : none;
}

Expr::Expr() = default;
Expr::~Expr() = default;
Expr::Expr(Expr&&) noexcept = default;
Expr& Expr::operator=(Expr&&) noexcept = default;
Expr::Expr(const Expr&) = default;
Expr& Expr::operator=(const Expr&) = default;

}  // namespace tb::xbase
