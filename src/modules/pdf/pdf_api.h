// The entry points of the PDF module (libvexo_pdf), shared by the module and its callers: the
// document text reader and the PDF viewer. Qt PDF (and the PDF engine inside it) lives in the
// module alone, so that it is mapped only when a PDF is first read or shown.
#pragma once

#include <QStringList>

class QWidget;

// Reads the text of every page of the PDF at `path` into `pages` (one entry per page, in order).
// Returns 0, or one of the VexoPdfError values.
using VexoPdfText = int (*)(const QString &path, QStringList &pages);
// A page view of the PDF at `path` (all pages one under the other); the view and its document
// are children of `parent`, which must outlive the view.
using VexoPdfView = QWidget *(*)(QWidget *parent, const QString &path);

enum VexoPdfError { kVexoPdfPassword = 1, kVexoPdfSecurity = 2, kVexoPdfNotFound = 3, kVexoPdfUnreadable = 4 };

inline constexpr char kVexoPdfModule[] = "pdf";
inline constexpr char kVexoPdfTextFn[] = "vexo_pdf_text";
inline constexpr char kVexoPdfViewFn[] = "vexo_pdf_view";
