// Uniform forms as data: rows of labelled fields (label, control source, width, mask,
// status text, pop-up hint) laid out in a two-column grid of labels and boxes.
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QString>
#include <map>
#include <vector>

#include "ui/bound_widgets.h"

namespace tb::ui {

// The frame every form class shares: a bold, centred title label `Label1` over the body the
// form fills. Returns the layout so the caller can add what goes below the body.
QVBoxLayout* titledBody(QWidget* form, QLabel*& label1, QWidget*& body);

struct FieldRow {
    QString label{};
    QString source{};  // control source
    int width = 0;     // characters shown; 0 from the mask or the field
    QString mask{};    // entry mask
    QString status{};  // status-bar text
    QString popup{};   // what F5 offers here; a right-click then acts as F10
    QString format{};  // format flags ("!", "K")
    bool readOnly = false;
    QString unit{};  // shown after the box ("miles"), on a flow's joined row
};

// The widest a form's body may be for the form to fit a 1366-pixel screen in the main
// window (the window's and the form's frames, the page frame and the margins taken off).
inline constexpr int kFormWidth = 1300;
// The tallest a form's own controls may be on a 768-pixel screen, under its title and over
// its buttons.
inline constexpr int kFormHeight = 540;

// A text box for row in parent, bound in ctx, as wide as its field's width in capitals.
TextBox* fieldBox(QWidget* parent, const DataContext& ctx, const FieldRow& row);

class FormBuilder {
  public:
    // Lays the rows out in container (which gets a grid layout when it has none).
    FormBuilder(QWidget* container, const DataContext& ctx);

    TextBox* add(const FieldRow& row);
    void add(const std::vector<FieldRow>& rows);
    // Any other control with a label, in the next row.
    void addWidget(const QString& label, QWidget* w);
    // The box bound to source, nullptr when none.
    TextBox* box(const QString& source) const;
    QGridLayout* layout() const { return grid; }

  private:
    QWidget* container;
    DataContext ctx;
    QGridLayout* grid;
    std::map<QString, TextBox*> boxes;
    int row = 0;
};

// Labelled controls in rows no wider than width, in the order they are added (which is
// their tab order), as many to a row as fit: a form with many fields stays within the screen.
class FieldFlow {
  public:
    FieldFlow(QWidget* container, const DataContext& ctx, int width);

    TextBox* add(const FieldRow& row);
    // Boxes kept together on one row, each followed by its unit, the label before the
    // first: "Log Point: [2.2500] miles [11880] feet".
    std::vector<TextBox*> addJoined(const QString& label, const std::vector<FieldRow>& rows);
    // label's buddy: w, or the control given.
    void addWidget(const QString& label, QWidget* w, QWidget* buddy = nullptr);
    TextBox* box(const QString& source) const;
    int rows() const { return int(lines.size()); }

  private:
    TextBox* makeBox(QWidget* parent, const FieldRow& row);
    QWidget* container;
    DataContext ctx;
    int width;
    QVBoxLayout* column;
    std::vector<QHBoxLayout*> lines;
    int used = 0;  // of the last row
    std::map<QString, TextBox*> boxes;
};

}  // namespace tb::ui
