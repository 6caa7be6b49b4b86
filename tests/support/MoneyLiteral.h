#pragma once
// Amounts written as text in a test: m("1234.56"). A text that is not an
// amount stops the test program, naming the text, rather than going on with
// an amount that was never read.

#include "core/Money.h"

#include <QString>
#include <QtGlobal>

namespace lark::test {

inline Money m(const char* text)
{
    const auto v = Money::parse(QString::fromLatin1(text));
    if (!v)
        qFatal("not an amount in a test: \"%s\"", text);
    return *v;
}

}  // namespace lark::test
