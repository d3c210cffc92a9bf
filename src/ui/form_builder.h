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
};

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

}  // namespace tb::ui
