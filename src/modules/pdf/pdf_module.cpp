// Qt PDF behind the entry points of pdf_api.h.
#include "modules/pdf/pdf_api.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfView>

extern "C" Q_DECL_EXPORT int vexo_pdf_text(const QString &path, QStringList &pages)
{
    QPdfDocument doc;
    if (doc.load(path) != QPdfDocument::Error::None) {
        const auto error = doc.error();
        doc.close();
        switch (error) {
        case QPdfDocument::Error::IncorrectPassword:
            return kVexoPdfPassword;
        case QPdfDocument::Error::UnsupportedSecurityScheme:
            return kVexoPdfSecurity;
        case QPdfDocument::Error::FileNotFound:
            return kVexoPdfNotFound;
        default:
            return kVexoPdfUnreadable;
        }
    }
    for (int page = 0; page < doc.pageCount(); ++page)
        pages.append(doc.getAllText(page).text());
    doc.close();
    return 0;
}

extern "C" Q_DECL_EXPORT QWidget *vexo_pdf_view(QWidget *parent, const QString &path)
{
    // The document belongs to `parent`, not to the view: a document that dies inside the view's
    // own destruction signals the half-destroyed view and crashes.
    auto *doc = new QPdfDocument(parent);
    auto *view = new QPdfView(parent);
    doc->load(path);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setDocument(doc);
    return view;
}
