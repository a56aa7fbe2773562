/*
 * Defines the global drawing options shared by the graphics code, each holding its value at
 * program start.
 */
#include "graphics/graphicsoptions.h"

int SnapSize = 10;
int Margin = 20;
int ConnectorRadius = 8;
unsigned char ArrowAlign = 1;
int ColorDepth = 24;
bool ShowProbabilityInGraph = false;
bool ShowMarkDependency = false;
QString ShowMarkDependencyString = QStringLiteral("*");
bool ShowMeasuresInGraph = false;
bool MatrixColorsConseq = false;
