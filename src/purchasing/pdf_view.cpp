/*
 * Decides whether a path names a local PDF and shows such a document in a widget built either with
 * a Qt PDF view or with a centred note. showFile tests the path first and loads it second; the
 * remembered file name is set only after a load succeeded and emptied by clear, so pageCount gives
 * 0 whenever nothing is shown.
 */
#include "purchasing/pdf_view.h"

#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#ifdef TB_HAVE_QTPDF
#include <QPdfDocument>
#include <QPdfView>
#endif

#include "ui/prompter.h"

namespace tb::purchasing {

bool isLocalPdf(const QString& path) {
    const QString p = path.trimmed();
    if (p.isEmpty()) return false;
    // A URL other than a plain file path is not opened.
    const QUrl url(p);
    // A one-letter scheme is let through because a drive path such as C:/a.pdf parses as a URL
    // with the scheme c.
    if (url.isValid() && url.scheme().size() > 1 && url.scheme() != QLatin1String("file"))
        return false;
    const QFileInfo info(url.isLocalFile() ? url.toLocalFile() : p);
    return info.isFile() && info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

PdfView::PdfView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("oWB"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
#ifdef TB_HAVE_QTPDF
    document = new QPdfDocument(this);
    view = new QPdfView(this);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view->setDocument(document);
    box->addWidget(view);
#else
    note = new QLabel(kNoPdfViewer, this);
    note->setAlignment(Qt::AlignCenter);
    box->addWidget(note);
#endif
}

bool PdfView::available() {
#ifdef TB_HAVE_QTPDF
    return true;
#else
    return false;
#endif
}

void PdfView::clear() {
    shown.clear();
#ifdef TB_HAVE_QTPDF
    document->close();
#endif
}

bool PdfView::showFile(const QString& path) {
    if (!isLocalPdf(path)) {
        clear();
        return false;
    }
    const QString p = path.trimmed();
    const QUrl url(p);
    const QString file = url.isLocalFile() ? url.toLocalFile() : p;
#ifdef TB_HAVE_QTPDF
    // A failed load also clears, so the document shown before does not stay behind under a new
    // path.
    if (document->load(file) != QPdfDocument::Error::None) {
        clear();
        return false;
    }
    shown = file;
    return true;
#else
    ui::prompter().message(kNoPdfViewer, ui::Buttons::Ok, ui::Icon::Information);
    return false;
#endif
}

int PdfView::pageCount() const {
#ifdef TB_HAVE_QTPDF
    return shown.isEmpty() ? 0 : document->pageCount();
#else
    return 0;
#endif
}

}  // namespace tb::purchasing
