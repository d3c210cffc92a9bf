// The PDF page's viewer: Qt's own PDF view over a document loaded from a local file. A
// build without the Qt PDF module shows a note in its place and says so when asked to
// show a file.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;

namespace tb::purchasing {

inline const QString kNoPdfViewer =
    QStringLiteral("PDF documents cannot be shown: this installation has no PDF viewer.");

class PdfView : public QWidget {
    Q_OBJECT
  public:
    explicit PdfView(QWidget* parent = nullptr);
    static bool available();

    // Shows the document when path names an existing local .pdf file; anything else
    // leaves the view empty. True when a document is shown.
    bool showFile(const QString& path);
    void clear();
    QString shownFile() const { return shown; }
    int pageCount() const;

  private:
    QString shown;
    QLabel* note = nullptr;
    QPdfDocument* document = nullptr;
    QPdfView* view = nullptr;
};

// An existing local file whose name ends in ".pdf" (letter case aside).
bool isLocalPdf(const QString& path);

}  // namespace tb::purchasing
