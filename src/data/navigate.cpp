/*
 * Turns a direction word into a cursor move and reports through the flags whether either end was
 * reached. An unknown direction moves nothing, leaves the flags alone and still returns true.
 */
#include "data/navigate.h"

#include "data/value.h"

namespace tb::data {

bool navigate(Cursor* c, std::string_view direction, NavFlags& flags) {
    if (!c) return false;
    std::string dir = upper(direction);
    if (dir.find("TOP") != std::string::npos) {
        c->goTop();
        flags.topFile = true;
        // With no visible record, both flags come out true.
        flags.endFile = c->eof();
    } else if (dir.find("END") != std::string::npos) {
        c->goBottom();
        flags.topFile = false;
        flags.endFile = true;
    } else if (dir.find("NEXT") != std::string::npos) {
        if (!c->eof()) c->skip(1);
        flags.topFile = c->bof();
        flags.endFile = c->eof();
    } else if (dir.find("PREV") != std::string::npos) {
        if (!c->bof()) c->skip(-1);
        flags.topFile = c->bof();
        flags.endFile = c->eof();
    }
    return true;
}

}  // namespace tb::data
