#include "reports/payslip/PayslipPdf.h"

#include "reports/Render.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

namespace lark::reports::payslip {

namespace {

template <class T>
std::optional<T> failed(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// 32 random bytes from the system's generator, as text qpdf takes.
QByteArray randomOwnerPassword()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return bytes.toHex();
}

// Overwrites a byte array that held a secret before it goes.
struct Wiped {
    QByteArray bytes;
    ~Wiped() { bytes.fill('\0'); }
};

}  // namespace

std::optional<QByteArray> payslipPdf(const PageModel& model, const std::vector<int>& pages, QString* error)
{
    PageModel one;
    one.title = model.title;
    for (int p : pages) {
        if (p < 0 || p >= model.pageCount())
            return failed<QByteArray>(error, QStringLiteral("The payslip's sheet %1 is not in the report.").arg(p + 1));
        one.pages.push_back(model.pages[std::size_t(p)]);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString why;
    if (!writePdf(one, buffer, &why))
        return failed<QByteArray>(error, why);
    return bytes;
}

std::optional<QByteArray> protectPdf(const QByteArray& pdf, const QString& password, QString* error)
{
    if (password.isEmpty())
        return failed<QByteArray>(error, QStringLiteral("A payslip cannot be protected with an empty password."));
    // PDF passwords of revision 6 are UTF-8 (qpdf prepares them with SASLprep).
    const Wiped user{password.toUtf8()};
    const Wiped owner{randomOwnerPassword()};
    try {
        QPDF in;
        in.setSuppressWarnings(true);
        in.processMemoryFile("payslip", pdf.constData(), std::size_t(pdf.size()));
        QPDFWriter out(in);
        out.setOutputMemory();
        out.setR6EncryptionParameters(user.bytes.constData(), owner.bytes.constData(), true /*accessibility*/,
                                      true /*extract*/, false /*assemble*/, false /*annotate*/,
                                      false /*fill forms*/, false /*modify*/, qpdf_r3p_full, true /*metadata*/);
        out.write();
        std::unique_ptr<Buffer> result(out.getBuffer());
        if (!result)
            return failed<QByteArray>(error, QStringLiteral("The protected payslip could not be written."));
        return QByteArray(reinterpret_cast<const char*>(result->getBuffer()), qsizetype(result->getSize()));
    } catch (const std::exception& e) {
        // qpdf's messages name the document ("payslip") and the fault, never a password.
        return failed<QByteArray>(error, QStringLiteral("The payslip could not be protected: %1")
                                             .arg(QString::fromLocal8Bit(e.what())));
    }
}

}  // namespace lark::reports::payslip
