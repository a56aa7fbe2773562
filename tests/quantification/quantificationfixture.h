#pragma once

#include "quantification/quantification.h"
#include "appearance/graphicsoptions.h"
#include "settings/terms.h"

#include <QLocale>
#include "testsupport.h"

#include <gtest/gtest.h>
#include <ostream>

/// Every quantification global back to its start-up value, native terms in force.
inline void ResetQuantification()
{
    RestoreNativeTerms();
    RefreshQuantificationTexts();
    FailureQuantification = faqPFD;
    ConditionQuantification = cdqProb;
    EventQuantification = evqFreqHour;
    ConsequenceQuantification = csqFreeText;
    SeverityList.clear();
    SetDefaultQuantificationOptions();
    MatrixColorsConseq = false;
}

/// Resets the globals before and after each case and restores the default locale.
class QuantificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_locale = QLocale();
        ResetQuantification();
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        ResetQuantification();
    }

    static void UseLocale(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }

private:
    QLocale m_locale;
};
