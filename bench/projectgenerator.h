#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

/// Size and seed of a generated project. The defaults give a file of about 20 MB.
struct ProjectGeneratorOptions
{
    int diagrams = 100;
    int operationsPerDiagram = 100;
    int conditions = 10000;
    int commonElements = 1000;
    std::uint64_t seed = 1;
    /// A later revision of the same project: 0 is the project itself; any other number changes the
    /// PFD or frequency of about revisedPermille in a thousand barriers, conditions and common
    /// elements (a different choice for each revision), leaving every other byte as it was.
    std::uint64_t revision = 0;
    int revisedPermille = 10;
};

/// What makes the options unusable; empty when they are fine.
std::string CheckGeneratorOptions(const ProjectGeneratorOptions &options);

/// Writes a valid project file, piece by piece, to sink: every element kind, every reference
/// resolvable, laid out with line ends and tabs. The same options always give the same bytes.
void GenerateProject(const ProjectGeneratorOptions &options, const std::function<void(std::string_view)> &sink);

/// The whole generated text at once (small projects: tests, seed files).
std::string GenerateProjectText(const ProjectGeneratorOptions &options);

/// Writes the generated project to fileName; false with a reason in error when it cannot.
bool WriteGeneratedProject(const ProjectGeneratorOptions &options, const std::string &fileName,
                           std::string *error = nullptr);
