#pragma once

/// Every global of the core back to its start-up state, layer by layer from the bottom: the
/// message and clock seams, the settings stores and terms, the appearance records and drawing
/// options, the quantification scales, lists and matrix, the option switches, and the graph, scale,
/// work picture and outlines of the drawing. Whatever points into a project (the graph, the
/// project's stores) is released; the project itself belongs to the caller.
void ResetCoreGlobals();
