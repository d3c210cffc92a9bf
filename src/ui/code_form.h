// The entry form of a code table: one table in its navigation order, its code box first
// and then whatever else the table keeps. Each code table gives its own setup.
#pragma once

#include <QString>
#include <functional>

#include "ui/flform.h"

namespace tb::ui {

class CodeForm;
class FormBuilder;
class TextBox;

struct CodeFormSetup {
    QString table;    // alias, file name and the form's name
    QString caption;  // window caption
    QString title;    // Label1
    QString field;    // the code field
    QString label;    // of the code box
    int width = 0;    // of the code box
    QString order{};  // navigation tag, empty for stored order
    // The controls after the code box, laid out by fb in the form's body.
    std::function<void(CodeForm& form, FormBuilder& fb)> more{};
    // F5; none: the key opens nothing.
    const Dispatcher* popup = nullptr;
};

class CodeForm : public FlForm {
    Q_OBJECT
  public:
    explicit CodeForm(const CodeFormSetup& setup, const DataContext& ctx,
                      QWidget* parent = nullptr);
    TextBox* code;  // the code box, focused when an add or edit begins
};

}  // namespace tb::ui
