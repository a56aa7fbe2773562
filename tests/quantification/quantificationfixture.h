#pragma once

#include "quantification/quantification.h"
#include "appearance/graphicsoptions.h"
#include "settings/terms.h"

#include <QLocale>
#include "testsupport.h"

#include <gtest/gtest.h>
#include <ostream>

/// The test main resets the globals and the locale before each case; UseLocale switches the
/// locale for one case.
class QuantificationTest : public ::testing::Test
{
protected:
    static void UseLocale(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
};
