// An output host that records what a report run asked of it instead of showing dialogs,
// previews and viewers. With printTo set, the printer it hands out and every preview
// paint into that PDF, so the pages can be read back.
#pragma once

#include <QPrinter>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "report/output.h"

namespace tbtest {

class RecordingHost : public tb::report::OutputHost {
  public:
    bool acceptPrinter = false;  // the answer of the printer dialog
    std::filesystem::path printTo;

    int printerDialogs = 0;
    std::vector<std::string> previews;          // window titles, one per preview window
    std::vector<std::filesystem::path> opened;  // files handed to the viewer
    int64_t lastProgress = 0;

    bool choosePrinter(QPrinter& printer) override {
        ++printerDialogs;
        if (!printTo.empty()) toPdf(printer);
        return acceptPrinter;
    }
    void showPreview(const std::string& title,
                     const std::function<void(QPrinter&)>& paint) override {
        previews.push_back(title);
        if (printTo.empty()) return;
        for (int pass = 0; pass < 2; ++pass) {  // a preview may paint again
            QPrinter printer(QPrinter::HighResolution);
            toPdf(printer);
            paint(printer);
        }
    }
    void openDocument(const std::filesystem::path& file) override { opened.push_back(file); }
    void progress(int64_t rows) override { lastProgress = rows; }

  private:
    void toPdf(QPrinter& printer) const {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(printTo.string()));
    }
};

}  // namespace tbtest
