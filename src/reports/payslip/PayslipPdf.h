#pragma once
// One employee's payslip as the PDF that is mailed to him: his sheets of
// the report, drawn as text (the PDF holds the words and figures, not a
// picture of them), and optionally protected with a password.
//
// Protection is the PDF's own standard security handler, revision 6:
// AES-256 with the password as the key's source, done by qpdf (libqpdf).
// The owner password is a fresh random one that is never kept, so nobody
// can lift the protection without the user password. Everything stays in
// memory: neither the PDF nor the password touches a file.

#include "reports/PageModel.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace lark::reports::payslip {

// The sheets `pages` (0-based) of `model` as one PDF; nothing (with the
// reason in *error) when a sheet is out of range or the PDF cannot be drawn.
std::optional<QByteArray> payslipPdf(const PageModel& model, const std::vector<int>& pages, QString* error = nullptr);

// `pdf` protected so that it opens only with `password` (AES-256). Nothing,
// with the reason in *error (never the password), when the password is
// empty or qpdf cannot read or write the document.
std::optional<QByteArray> protectPdf(const QByteArray& pdf, const QString& password, QString* error = nullptr);

}  // namespace lark::reports::payslip
