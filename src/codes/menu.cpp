#include "codes/menu.h"

#include <utility>

#include "codes/code_form.h"
#include "codes/sleg_form.h"

namespace tb::codes {

namespace {

template <size_t I>
void openCode(frame::AppContext&) {
    openCodeForm(codeTables()[I]);
}

void openSleg(frame::AppContext&) { openSlegForm(); }

template <size_t... I>
std::vector<frame::MenuTarget> codeRows(std::index_sequence<I...>) {
    return {frame::MenuTarget{codeTables()[I].table, &openCode<I>}...};
}

}  // namespace

std::vector<frame::MenuTarget> codeMenuTargets() {
    std::vector<frame::MenuTarget> v = codeRows(std::make_index_sequence<11>());
    v.insert(v.begin(), frame::MenuTarget{"sleg", &openSleg});
    return v;
}

}  // namespace tb::codes
