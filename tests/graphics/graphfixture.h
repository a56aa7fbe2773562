#pragma once

#include "quantification/quantification.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "model/projectfile.h"
#include "settings/terms.h"
#include "support/messages.h"
#include "testsupport.h"

#include <QPoint>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QPoint &point, std::ostream *os)
{
    *os << '(' << point.x() << ", " << point.y() << ')';
}

/// Loads the fixtures of tests/data/graphics; every test starts from the start-up state of the
/// globals (the test main resets them).
class GraphTest : public ::testing::Test
{
protected:
    /// Loads a fixture (the messages of its dangling references are recorded) and returns the diagram.
    TBarrierDiagram *load(const char *file, const char *diagram)
    {
        MessageRecorder quiet;
        m_opened = LoadProjectFile(TestDataPath(QStringLiteral("graphics/") + QString::fromUtf8(file)));
        EXPECT_TRUE(m_opened.Loaded) << file;
        TBarrierDiagram *found = m_opened.Project ? m_opened.Project->GetFromName(QString::fromUtf8(diagram)) : nullptr;
        EXPECT_NE(found, nullptr) << diagram;
        return found;
    }

    /// The condition element drawing the condition named name, in any of the three lists.
    static TConditionElement *conditionNamed(const TGraphElements &graph, const char *name)
    {
        const QString wanted = QString::fromUtf8(name);
        TConditionElement *found = nullptr;
        graph.forEachElement([&](TGraphElement *element) {
            if (!found && element->Name() == wanted && dynamic_cast<TConditionElement *>(element))
                found = static_cast<TConditionElement *>(element);
        });
        return found;
    }

    static TDiagramScale scaleOf(const TBarrierDiagram &diagram, double zoom)
    {
        TDiagramScale scale;
        scale.UseGraphSize(diagram);
        scale.SetPixelPerAbsUnit(zoom);
        return scale;
    }

    TOpenedProject m_opened;
};
