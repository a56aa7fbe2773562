#pragma once

#include <QString>

// Global drawing options of the whole run. The appearance records join them here.

extern int SnapSize;
extern int Margin;
extern int ConnectorRadius;
extern unsigned char ArrowAlign;
extern int ColorDepth;
extern bool ShowProbabilityInGraph;
extern bool ShowMarkDependency;
extern QString ShowMarkDependencyString;
/// Measures are drawn; also selects which stored point of every position is used.
extern bool ShowMeasuresInGraph;
extern bool MatrixColorsConseq;
