#pragma once

#include <QString>

class QPrinter;
class TBarrierDiagram;

/// Sets the printer up for the diagram before the print dialog: the job named after the diagram,
/// landscape when the picture is wider than high, and, for printing to a file, a PDF beside the
/// project named after the diagram.
void PreparePrinter(QPrinter &printer, TBarrierDiagram &diagram, const QString &projectFile);

/// Prints the diagram as vector graphics at the printer's resolution, fitted to the page below its
/// title. Printing to a PDF file writes it whole or not at all. Throws EVantrixError.
void PrintDiagram(QPrinter &printer, TBarrierDiagram &diagram, const QString &projectName);
