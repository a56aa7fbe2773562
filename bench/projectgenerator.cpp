/*
 * Generates a deterministic project file as XML text. GenerateProject first builds a plan that
 * gives each diagram a run of conditions and joins them with barriers, gates and event tree
 * branches. It then writes the project's sections in a fixed order through XmlOut into a Writer,
 * which hands the text to a sink in pieces of at least 1 MiB, except for the last piece. The plan,
 * the names, the project head and each section draw from their own stream, derived from the seed
 * and a section number. GenerateProjectText collects the pieces into one string, and
 * WriteGeneratedProject streams them to a file.
 */
#include "projectgenerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Deterministic randomness: splitmix64 and our own range reduction, so the same seed gives the
// same file with any standard library.

class Random
{
public:
    // The seed becomes the initial state unchanged; stream derives the per-section seeds.
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    // Advances the state by a fixed increment and returns it mixed by two xor-shift-and-multiply
    // rounds and a final xor-shift. The state alone decides the sequence, so two objects built
    // from the same seed return the same values.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// 0 .. n-1; 0 for n <= 0.
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    /// from .. to, both included.
    int between(int from, int to) { return from + below(to - from + 1); }
    // Returns true for percent cases out of a hundred, since below(100) gives 0 to 99: chance(0)
    // is never true and chance(100) is always true.
    bool chance(int percent) { return below(100) < percent; }
    // Picks uniformly through below; it needs N > 0, because below(0) returns 0 and items[0] would
    // be read.
    template<class T, size_t N> const T &pick(const std::array<T, N> &items) { return items[size_t(below(int(N)))]; }

private:
    // The whole generator state; each call to next changes it, so the order of calls decides every
    // later value.
    std::uint64_t m_state;
};

/// A separate stream per section, so that changing one count leaves the other sections alone.
Random stream(std::uint64_t seed, std::uint64_t section)
{
    // Mixes the section number into the seed and seeds the returned stream with one output of that
    // generator, not with the mixed value itself.
    Random mixer(seed ^ (section * 0xD1B54A32D192ED03ull));
    return Random(mixer.next());
}

/// The factor a revision applies to a value of element index of a section: 0.5 for the elements it
/// changes, 1 for the rest. Drawn from a stream of its own, so the project's stream is untouched.
double revisedFactor(const ProjectGeneratorOptions &options, std::uint64_t section, std::uint64_t index)
{
    // With no revision every factor is 1 and no stream is drawn, so revision 0 writes exactly the
    // same file as before.
    if (options.revision == 0)
        return 1;
    // The stream is keyed by the seed combined with the revision, and by the section and index
    // together. A given element's choice therefore does not depend on how many other elements were
    // drawn, and it changes with the revision.
    Random choice(stream(options.seed ^ (options.revision * 0x9E3779B97F4A7C15ull), section * 0x100000001ull + index)
                      .next());
    // revisedPermille counts out of 1000: below(1000) gives 0 to 999, so a value of 10 halves
    // about one element in a hundred.
    return choice.below(1000) < options.revisedPermille ? 0.5 : 1;
}

// ---------------------------------------------------------------------------------------------
// Output

/// Collects text and hands it to the sink in large pieces.
class Writer
{
public:
    // Only a reference to the sink is kept, so the sink must outlive the writer. The buffer is
    // reserved beyond kChunk because a flush comes only after an append has passed kChunk, so the
    // overshoot fits without reallocating unless one append exceeds the extra 64 KiB.
    explicit Writer(const std::function<void(std::string_view)> &sink) : m_sink(sink) { m_buffer.reserve(kChunk + 65536); }
    // Hands any remaining text to the sink; the last piece reaches the sink only here, not at
    // XmlOut::finish.
    ~Writer() { flush(); }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Only this operator and escaped check the size, so characters and numbers added by the other
    // operators wait for the next of these to be flushed. Each piece the sink gets is therefore at
    // least kChunk long, except the last.
    Writer &operator<<(std::string_view text)
    {
        m_buffer.append(text);
        if (m_buffer.size() >= kChunk)
            flush();
        return *this;
    }
    Writer &operator<<(char c)
    {
        m_buffer.push_back(c);
        return *this;
    }
    // A long long needs at most 20 characters (19 digits and a sign), which fits in the buffer; no
    // terminator is needed because the range ends at result.ptr.
    Writer &operator<<(long long value)
    {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        m_buffer.append(digits, result.ptr);
        return *this;
    }
    // Escapes &, < and > everywhere, and the double quote only inside attribute values, which
    // XmlOut always wraps in double quotes; apostrophes and bytes above 127 are copied as they
    // are. Example: Tank "T-101" overflows becomes Tank &quot;T-101&quot; overflows in an
    // attribute and stays unchanged as text.
    void escaped(std::string_view text, bool attribute)
    {
        for (const char c : text) {
            switch (c) {
            case '&': m_buffer += "&amp;"; break;
            case '<': m_buffer += "&lt;"; break;
            case '>': m_buffer += "&gt;"; break;
            case '"':
                if (attribute)
                    m_buffer += "&quot;";
                else
                    m_buffer += c;
                break;
            default: m_buffer += c;
            }
        }
        if (m_buffer.size() >= kChunk)
            flush();
    }
    // Starts a new line and indents it by one tab per open element.
    void newline(int depth)
    {
        m_buffer += '\n';
        m_buffer.append(size_t(depth), '\t');
    }
    // An empty buffer is not passed on, so the sink never receives an empty piece.
    void flush()
    {
        if (!m_buffer.empty())
            m_sink(m_buffer);
        m_buffer.clear();
    }

private:
    // 1 << 20 is 1,048,576 bytes, the size at which buffered text is handed to the sink.
    static constexpr size_t kChunk = 1 << 20;
    const std::function<void(std::string_view)> &m_sink;
    std::string m_buffer;
};

/// Elements one per line, indented by tabs; an element holding only text keeps it on its line.
class XmlOut
{
public:
    // Calls must nest as start, then any attr calls, then children or a single text, then end; all
    // of them write through the one Writer.
    explicit XmlOut(Writer &writer) : m_w(writer) {}

    void declaration() { m_w << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"; }
    // Closes the parent's start tag if it is still open, because a child ends its attribute list.
    // The indent is the number of open elements before the push, so children sit one tab deeper
    // than their parent. The stack keeps a view of tag, so its characters must stay alive until
    // the matching end.
    void start(std::string_view tag)
    {
        closeStartTag();
        m_w.newline(int(m_stack.size()));
        m_w << '<' << tag;
        m_stack.push_back(tag);
        m_startOpen = true;
    }
    // Valid only while the start tag is open, that is, after start and before the element's first
    // child or text; afterwards the attribute would land in the content.
    void attr(std::string_view name, std::string_view value)
    {
        m_w << ' ' << name << "=\"";
        m_w.escaped(value, true);
        m_w << '"';
    }
    // Numbers need no escaping, so they go straight between the quotes.
    void attr(std::string_view name, long long value) { m_w << ' ' << name << "=\"" << value << '"'; }
    /// The text content of the element just started; end() follows.
    void text(std::string_view content)
    {
        m_w << '>';
        m_w.escaped(content, false);
        m_startOpen = false;
        m_textOnly = true;
    }
    // Example: start("A") then end() writes <A/>. start("A"), leaf("B", "x"), end() writes <A>,
    // then <B>x</B> on its own line one tab deeper, then </A> on a new line at A's depth.
    void end()
    {
        const std::string_view tag = m_stack.back();
        m_stack.pop_back();
        // Nothing followed the attributes, so the element closes itself.
        if (m_startOpen) {
            m_w << "/>";
        } else {
            // Children were written on lines of their own, so the closing tag gets its own line at
            // this element's depth; elements holding only text close on the same line.
            if (!m_textOnly)
                m_w.newline(int(m_stack.size()));
            m_w << "</" << tag << '>';
        }
        // Clearing both flags makes the parent's later end put its closing tag on a new line,
        // since the parent now has a child.
        m_startOpen = false;
        m_textOnly = false;
    }
    /// <tag>content</tag>, or <tag/> for no content.
    void leaf(std::string_view tag, std::string_view content)
    {
        start(tag);
        if (!content.empty())
            text(content);
        end();
    }
    // Ends the last line; the buffered text reaches the sink only when the Writer flushes or is
    // destroyed.
    void finish() { m_w << '\n'; }

private:
    // Runs before any child begins, so a pending start tag gets its > first.
    void closeStartTag()
    {
        if (m_startOpen)
            m_w << '>';
        m_startOpen = false;
        m_textOnly = false;
    }

    Writer &m_w;
    // Open elements, innermost last; its size is the indentation depth.
    std::vector<std::string_view> m_stack;
    // True while the current start tag still takes attributes and has no > yet.
    bool m_startOpen = false;
    // True after text, so end writes the closing tag on the same line.
    bool m_textOnly = false;
};

// ---------------------------------------------------------------------------------------------
// Texts

constexpr std::array<const char *, 12> kIssueNames = {
    "Maintenance",   "Inspection", "Competence", "Procedures", "Communication", "Design",
    "Change management", "Contractor control", "Emergency preparedness", "Permit to work", "Audit & review",
    "Leadership"};

// writeTypes writes one type per entry, and generics and barriers pick their BarrierType from this
// same list, so each such reference names a written type.
constexpr std::array<const char *, 8> kTypeNames = {
    "Alarm and operator action", "Safety instrumented function", "Relief device", "Mechanical integrity",
    "Procedure", "Passive barrier", "Detection", "Containment"};

// Some phrases carry XML special characters and bytes above 127, so names exercise escaping and
// identifier's filtering.
constexpr std::array<const char *, 24> kConditionPhrases = {
    "High pressure in separator", "Loss of containment", "Gas release", "Ignition", "Fire in module",
    "Explosion", "Low level in tank", "Overfilling", "Runaway reaction", "Pump trips",
    "Valve fails closed", "Cooling water lost", "Power failure", "Operator error", "Dropped object",
    "Corrosion leak", "Flange leak <east>", "Tank \"T-101\" overflows", "\xC3\x9C" "berdruck im Beh\xC3\xA4lter",
    "Personnel injured", "Environmental spill", "Production stop", "Vessel rupture", "Toxic exposure"};

constexpr std::array<const char *, 16> kBarrierPhrases = {
    "Level alarm", "Pressure relief valve", "Emergency shutdown", "Gas detection", "Fire water deluge",
    "Operator response", "Bund wall", "Check valve", "Interlock", "Inspection programme",
    "Blowdown", "Isolation valve", "Flame arrestor", "Permit check", "Ventilation", "Trip & alarm"};

// The last entry is empty, so some consequence conditions get an empty Severity.
constexpr std::array<const char *, 6> kSeverities = {"Minor", "Moderate", "Serious", "Major", "Catastrophic", ""};

// The list includes & and <note>, so descriptions exercise text escaping.
constexpr std::array<const char *, 40> kWords = {
    "the",      "barrier",  "fails",    "when",      "pressure", "rises",   "above",   "design",
    "limits",   "and",      "operator", "does",      "not",      "respond", "in",      "time",
    "to",       "alarm",    "from",     "control",   "room",     "valve",   "leak",    "during",
    "start-up", "of",       "plant",    "after",     "shutdown", "tested",  "yearly",  "per",
    "procedure", "&",       "checked",  "by",        "maintenance", "crew", "<note>",  "see"};

constexpr std::array<const char *, 10> kColorNames = {"clRed", "clGreen", "clBlue", "clNavy", "clTeal",
                                                      "clOlive", "clPurple", "clMaroon", "clFuchsia", "clAqua"};

// Joins between minWords and maxWords words from kWords with spaces.
std::string description(Random &random, int minWords, int maxWords)
{
    // With minWords 0 the count can be zero; the text then stays empty and gets no period, and
    // leaf writes it as a self-closed element.
    const int count = random.between(minWords, maxWords);
    std::string text;
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            text += ' ';
        text += random.pick(kWords);
    }
    if (!text.empty()) {
        // The cast to unsigned char keeps toupper's argument in range; a text that starts with &
        // or < is left unchanged.
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        text += '.';
    }
    return text;
}

/// A name-derived identifier and a tick number, as elements get when they are made.
std::string identifier(std::string_view name, Random &random)
{
    std::string id;
    bool wordStart = true;
    // Keeps only ASCII letters and digits, capitalising the first letter after any dropped
    // character, and stops at 20 characters. Example: C00001 High pressure in separator gives
    // C00001HighPressureIn, since the limit is reached after In.
    for (const char c : name) {
        const bool nameChar = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (nameChar) {
            id += wordStart && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
            wordStart = false;
        } else {
            wordStart = true;
        }
        if (id.size() == 20)
            break;
    }
    // A leading digit gets N in front, which can make the identifier 21 characters long before the
    // number is added.
    if (!id.empty() && id[0] >= '0' && id[0] <= '9')
        id.insert(0, 1, 'N');
    // Appends a number from 4,000,000,000 to 4,399,999,999 drawn from the caller's stream.
    id += std::to_string(4000000000ll + random.below(400000000));
    return id;
}

std::string timeStamp(Random &random)
{
    char text[32];
    const int year = random.between(2012, 2024);
    const int month = random.between(1, 12);
    // Days stop at 28 so that every month gives a valid date.
    const int day = random.between(1, 28);
    // One stamp in five is a date alone; the rest also draw an hour, minute and second, so the
    // number of draws differs between the two forms.
    if (random.chance(20)) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, random.below(24),
                      random.below(60), random.below(60));
    }
    return text;
}

/// A number as the project file writes it: "." separator, "E" form below 0.0001.
std::string number(double value)
{
    if (value == 0)
        return "0";
    char text[40];
    // %.6g keeps six significant digits and switches to exponent form for exponents below -4 or at
    // least 6. The exponent is then rewritten, so 3.2e-05 becomes 3.2E-5 and 1e+06 becomes 1E6,
    // while 0.00012 stays as it is.
    std::snprintf(text, sizeof text, "%.6g", value);
    std::string result = text;
    const size_t e = result.find('e');
    if (e != std::string::npos) {
        std::string exponent = result.substr(e + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+'))
            exponent.erase(0, 1);
        // Strips the exponent's leading zeros but always keeps its last digit.
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        result = result.substr(0, e) + (negative ? "E-" : "E") + exponent;
    }
    return result;
}

/// A probability with two significant digits between 10^-lowest and 10^-highest.
double probability(Random &random, int highest, int lowest)
{
    // highest must not exceed lowest; otherwise between returns highest.
    const int exponent = random.between(highest, lowest);
    // The mantissa runs from 1.0 to 9.9 in steps of 0.1, so results run from 1.0×10^-lowest to
    // 9.9×10^-highest. Example: probability(random, 1, 4) with exponent 3 and mantissa 47 gives
    // 0.0047.
    return random.between(10, 99) / 10.0 * std::pow(10.0, -exponent);
}

std::string colorText(Random &random)
{
    // 40 % of colours are named; the rest are $00 followed by six hex digits from the low 24 bits
    // of one draw, such as $001A2B3C.
    if (random.chance(40))
        return random.pick(kColorNames);
    char text[16];
    std::snprintf(text, sizeof text, "$00%06X", unsigned(random.next() & 0xFFFFFF));
    return text;
}

std::string numbered(const char *prefix, int number, int width, std::string_view rest)
{
    char head[32];
    // The number is zero-padded to at least width digits, and larger numbers simply grow. Example:
    // numbered("C", 7, 5, "Ignition") gives C00007 Ignition; an empty rest adds no space.
    std::snprintf(head, sizeof head, "%s%0*d", prefix, width, number);
    std::string name = head;
    if (!rest.empty()) {
        name += ' ';
        name += rest;
    }
    return name;
}

// ---------------------------------------------------------------------------------------------
// The plan: which operation joins which conditions. Made before writing, because the
// conditions are written before the diagrams and carry the roles the diagrams give them.

enum class OperationKind { Barrier, Gate, Branch };

struct Point
{
    int x = 0;
    int y = 0;
};

// One barrier, gate or event tree branch of a diagram.
struct OperationPlan
{
    OperationKind kind = OperationKind::Barrier;
    Point position;
    // These values index DiagramPlan::conditions rather than the project's conditions;
    // writeOperation maps them to names through that vector.
    std::vector<int> inputs;  // condition numbers
    // A barrier holds exactly two entries, a gate one, and a branch two or three distinct ones.
    std::vector<int> outputs; // barrier: failure, success (-1: none); gate: output; branch: output sets
};

struct DiagramPlan
{
    // Project-wide condition numbers, at least four of them; the index lists and positions below
    // refer to positions in this vector.
    std::vector<int> conditions; // in flow order
    std::vector<OperationPlan> operations;
    // Entries split by how operations use them: as input only, as both input and output, or as
    // output only. An entry that no operation uses is in none of the lists.
    std::vector<int> initial, intermediate, consequences;
    std::vector<Point> positions; // per entry of conditions
    // Entry index of the critical event: 1 when the first two barriers chain through it, otherwise
    // -1.
    int critical = -1;
};

enum class Role { Unused, Initial, Intermediate, Consequence, Critical, Boundary };

struct Plan
{
    std::vector<DiagramPlan> diagrams;
    // Merged over every diagram that uses the condition; see makePlan.
    std::vector<Role> roles; // per condition
    // Whether the condition is written as an event; each diagram's critical condition is set to
    // true.
    std::vector<bool> event; // per condition
};

// Rounds toward zero to a multiple of 10, because integer division truncates: 137 gives 130 and
// -45 gives -40.
int snap(int value)
{
    return value / 10 * 10;
}

// Draws from stream 1 in a fixed order: the event flags first, then each diagram's y positions and
// operations in turn.
Plan makePlan(const ProjectGeneratorOptions &options)
{
    Random random = stream(options.seed, 1);
    Plan plan;
    const int total = options.conditions;
    plan.roles.assign(size_t(total), Role::Unused);
    plan.event.assign(size_t(total), false);
    // About 35 % of conditions start as events; makePlan sets critical conditions to events later.
    for (int c = 0; c < total; ++c)
        plan.event[size_t(c)] = random.chance(35);

    plan.diagrams.resize(size_t(options.diagrams));
    int previousLast = -1;
    for (int d = 0; d < options.diagrams; ++d) {
        DiagramPlan &diagram = plan.diagrams[size_t(d)];
        // Diagram d takes conditions from d*total/diagrams up to (d+1)*total/diagrams, computed in
        // 64 bits so the product does not overflow int. For example, 10,000 conditions over 100
        // diagrams give 100 each.
        const int first = int(std::int64_t(d) * total / options.diagrams);
        int last = int(std::int64_t(d + 1) * total / options.diagrams);
        // Adding the previous diagram's last entry links consecutive diagrams through a shared
        // condition; this is skipped when that entry already lies in this range.
        if (previousLast >= 0 && previousLast < first)
            diagram.conditions.push_back(previousLast); // a consequence of the diagram before
        for (int c = first; c < last; ++c)
            diagram.conditions.push_back(c);
        // Pads short diagrams to four entries with the following condition numbers, wrapping at
        // total. Example: 10 conditions in 5 diagrams give diagram 0 the entries 0, 1, 2, 3.
        // Diagram 1 then holds 2, 3, 4, 5, with no carried-over entry, since 3 is not below 2.
        for (int c = last; int(diagram.conditions.size()) < 4; ++c)
            diagram.conditions.push_back(c % total);
        previousLast = diagram.conditions.back();

        const int k = int(diagram.conditions.size());
        diagram.positions.resize(size_t(k));
        // Entries run left to right, 200 apart from x 100, at a random y from 100 to 900 in steps
        // of 100, so flow order is also drawing order.
        for (int i = 0; i < k; ++i)
            diagram.positions[size_t(i)] = {100 + i * 200, 100 + random.below(9) * 100};

        std::vector<bool> isInput(size_t(k), false), isOutput(size_t(k), false);
        // Returns an entry index from after+1 to k-1. The barrier and branch code calls it only
        // with after at most k-2, so the range is never empty.
        auto later = [&](int after) { return after + 1 + random.below(k - 1 - after); };
        for (int j = 0; j < options.operationsPerDiagram; ++j) {
            OperationPlan operation;
            // The first two operations are always barriers; after that, about 70 % are barriers,
            // 15 % gates and 15 % branches.
            const int kindRoll = j < 2 ? 0 : random.below(100);
            if (kindRoll < 70) {
                // Barrier; the first two make a chain, so the diagram has an intermediate condition.
                const int demand = j < 2 ? j : random.below(k - 1);
                // Operation 0 leads from entry 0 to entry 1, and operation 1 starts at entry 1, so
                // entry 1 becomes intermediate.
                const int failure = j == 0 ? 1 : later(demand);
                // About 20 % of barriers get no success condition.
                int success = random.chance(80) ? later(demand) : -1;
                // A success equal to the failure moves to a neighbouring later entry when at least
                // two entries follow the demand; otherwise it is dropped. Example: k = 6, demand
                // 2, failure 5 gives success 4, while k = 4 with demand 2 leaves only entry 3, so
                // success becomes -1.
                if (success == failure)
                    success = k - 1 - demand >= 2 ? (failure == k - 1 ? failure - 1 : failure + 1) : -1;
                operation.inputs = {demand};
                operation.outputs = {failure, success};
            } else if (kindRoll < 85) {
                operation.kind = OperationKind::Gate;
                // The output is entry 2 or later, so at least two earlier entries exist to feed
                // it.
                const int output = random.between(2, k - 1);
                // Every input must come before the output, so at most output of them can be taken;
                // for example, output 2 always takes entries 0 and 1.
                const int count = std::min(output, random.between(2, 4));
                std::vector<int> candidates(static_cast<size_t>(output));
                for (int i = 0; i < output; ++i)
                    candidates[size_t(i)] = i;
                // A partial Fisher–Yates shuffle: each step swaps a random remaining candidate
                // into place i, giving count distinct inputs without retries.
                for (int i = 0; i < count; ++i) {
                    const int pickAt = i + random.below(output - i);
                    std::swap(candidates[size_t(i)], candidates[size_t(pickAt)]);
                    operation.inputs.push_back(candidates[size_t(i)]);
                }
                operation.outputs = {output};
            } else {
                operation.kind = OperationKind::Branch;
                // The input is at most k-3, so at least two later entries remain for the distinct
                // outputs.
                const int input = random.below(k - 2);
                operation.inputs = {input};
                const int available = k - 1 - input;
                // There are three outputs only when at least three entries follow the input and a
                // 40 % draw succeeds.
                const int count = available >= 3 && random.chance(40) ? 3 : 2;
                for (int i = 0; i < count; ++i) {
                    int output;
                    // Redraws until the output is new; this ends because count never exceeds the
                    // entries available.
                    do
                        output = later(input);
                    while (std::find(operation.outputs.begin(), operation.outputs.end(), output)
                           != operation.outputs.end());
                    operation.outputs.push_back(output);
                }
            }
            for (const int input : operation.inputs)
                isInput[size_t(input)] = true;
            // The x of the rightmost output, skipping -1 entries.
            int right = 0;
            for (const int output : operation.outputs) {
                if (output >= 0) {
                    isOutput[size_t(output)] = true;
                    right = std::max(right, diagram.positions[size_t(output)].x);
                }
            }
            // The operation is placed halfway between its first input and its rightmost output,
            // moved by up to 40 sideways and 150 up or down, then snapped. Example: input at x
            // 300, right 900 and a shift of +17 give 617, snapped to 610.
            const Point from = diagram.positions[size_t(operation.inputs.front())];
            operation.position = {snap((from.x + right) / 2 + random.between(-40, 40)),
                                  snap(from.y + random.between(-150, 150))};
            diagram.operations.push_back(std::move(operation));
        }

        diagram.critical = 1; // the chain of the first two barriers makes it intermediate
        for (int i = 0; i < k; ++i) {
            const int condition = diagram.conditions[size_t(i)];
            Role &role = plan.roles[size_t(condition)];
            Role here = Role::Unused;
            // An entry used both as input and as output is intermediate, or critical when it is
            // entry 1. One used only as input is initial, one used only as output is a
            // consequence, and an unused entry leaves the condition's role unchanged.
            if (isInput[size_t(i)] && isOutput[size_t(i)]) {
                diagram.intermediate.push_back(i);
                here = i == diagram.critical ? Role::Critical : Role::Intermediate;
            } else if (isInput[size_t(i)]) {
                diagram.initial.push_back(i);
                here = Role::Initial;
            } else if (isOutput[size_t(i)]) {
                diagram.consequences.push_back(i);
                here = Role::Consequence;
            }
            if (here == Role::Unused)
                continue;
            // Across diagrams, a condition that is a consequence in one and initial in another
            // becomes Boundary. Otherwise the later diagram's role replaces the earlier one,
            // except that Critical, once set, is kept.
            if ((role == Role::Consequence && here == Role::Initial) || (role == Role::Initial && here == Role::Consequence))
                role = Role::Boundary;
            else if (role != Role::Critical)
                role = here;
        }
        // With fewer than two operations, or when entry 1 is not both input and output, the
        // diagram has no critical event; otherwise that condition is made an event.
        if (diagram.operations.size() < 2 || !isInput[1] || !isOutput[1])
            diagram.critical = -1;
        else
            plan.event[size_t(diagram.conditions[1])] = true;
    }
    return plan;
}

// ---------------------------------------------------------------------------------------------
// Writing

struct Names
{
    // References elsewhere find their targets by these names. The numbered prefixes keep every
    // name within a list distinct.
    std::vector<std::string> issues, types, generics, conditions, commonElements, measures;
};

// Stream 2 draws the phrase after each numbered prefix: generics first, then conditions, common
// elements and measures. Each list's phrases therefore depend on the lengths of the lists drawn
// before it.
Names makeNames(const ProjectGeneratorOptions &options, int genericCount, int measureCount)
{
    Random random = stream(options.seed, 2);
    Names names;
    for (const char *issue : kIssueNames)
        names.issues.push_back(issue);
    for (const char *type : kTypeNames)
        names.types.push_back(type);
    for (int i = 0; i < genericCount; ++i)
        names.generics.push_back(numbered("GB", i + 1, 3, random.pick(kBarrierPhrases)));
    for (int i = 0; i < options.conditions; ++i)
        names.conditions.push_back(numbered("C", i + 1, 5, random.pick(kConditionPhrases)));
    for (int i = 0; i < options.commonElements; ++i)
        names.commonElements.push_back(numbered("CE", i + 1, 4, random.pick(kBarrierPhrases)));
    for (int i = 0; i < measureCount; ++i)
        names.measures.push_back(numbered("M", i + 1, 4, random.pick(kBarrierPhrases)));
    return names;
}

/// "Name", "ID" and the common children "Description" and "TimeStamp" come first everywhere.
void commonStart(XmlOut &out, Random &random, std::string_view tag, std::string_view name)
{
    // Leaves the start tag open, so callers add their own attributes after Name and ID and only
    // then call commonChildren, whose first child closes the tag.
    out.start(tag);
    out.attr("Name", name);
    out.attr("ID", identifier(name, random));
}

// Description is a self-closed element when minWords is 0 and no words are drawn.
void commonChildren(XmlOut &out, Random &random, int minWords, int maxWords)
{
    out.leaf("Description", description(random, minWords, maxWords));
    out.start("TimeStamp");
    out.attr("TS", timeStamp(random));
    out.end();
}

// Writes listTag with one referenceTag per pick, naming targets[pick]; an empty picks list gives a
// self-closed list element.
void references(XmlOut &out, std::string_view listTag, std::string_view referenceTag,
                const std::vector<std::string> &targets, const std::vector<int> &picks)
{
    out.start(listTag);
    for (const int pick : picks) {
        out.start(referenceTag);
        out.attr("Name", targets[size_t(pick)]);
        out.end();
    }
    out.end();
}

/// count distinct numbers below limit.
std::vector<int> distinctPicks(Random &random, int count, int limit)
{
    // Uses rejection sampling. count is capped at limit so the loop ends, and a count or limit of
    // 0 or less gives no picks; callers ask for at most 3, so retries stay few.
    std::vector<int> picks;
    count = std::min(count, limit);
    while (int(picks.size()) < count) {
        const int pick = random.below(limit);
        if (std::find(picks.begin(), picks.end(), pick) == picks.end())
            picks.push_back(pick);
    }
    return picks;
}

// Picks count distinct management issues and writes one factor per issue, named after it, with a
// Value from 1.1 to 4.0 and a Performance from 0 to 1 in steps of 0.01.
void factors(XmlOut &out, Random &random, const Names &names, int count)
{
    out.start("ManagementFactors");
    for (const int issue : distinctPicks(random, count, int(names.issues.size()))) {
        commonStart(out, random, "ManagementFactor", names.issues[size_t(issue)]);
        out.attr("Value", number(random.between(11, 40) / 10.0));
        out.attr("Performance", number(random.between(0, 100) / 100.0));
        out.attr("ManagementIssue", names.issues[size_t(issue)]);
        commonChildren(out, random, 0, 6);
        out.end();
    }
    out.end();
}

// Writes one or two links named after owner; the first ends in procedure, the second in drawing.
void links(XmlOut &out, Random &random, std::string_view owner)
{
    out.start("Links");
    const int count = random.between(1, 2);
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string(owner) + (i == 0 ? " procedure" : " drawing");
        commonStart(out, random, "Link", name);
        const bool absolute = random.chance(50);
        // AbsReference is empty unless the link is absolute, and Abs agrees with it; RelReference
        // is always filled.
        out.attr("AbsReference", absolute ? "https://example.org/docs/" + std::to_string(random.below(100000)) : "");
        out.attr("RelReference", "docs\\" + std::to_string(random.below(100000)) + ".pdf");
        out.attr("Abs", absolute ? "True" : "False");
        commonChildren(out, random, 0, 4);
        out.end();
    }
    out.end();
}

void position(XmlOut &out, Random &random, Point at)
{
    out.start("AbsPos");
    out.attr("X", at.x);
    out.attr("Y", at.y);
    // XM and YM lie 0 to 120 beyond X and Y, in steps of 10.
    out.attr("XM", at.x + snap(random.between(0, 120)));
    out.attr("YM", at.y + snap(random.between(0, 120)));
    out.end();
}

// Unused, and any value outside the named cases, writes Unused.
const char *roleText(Role role)
{
    switch (role) {
    case Role::Initial: return "Initial";
    case Role::Intermediate: return "Intermediate";
    case Role::Consequence: return "Consequence";
    case Role::Critical: return "Critical";
    case Role::Boundary: return "Boundary";
    case Role::Unused: break;
    }
    return "Unused";
}

// Stream 10; one element per entry of names.issues, each with a colour.
void writeIssues(XmlOut &out, const ProjectGeneratorOptions &options, const Names &names)
{
    Random random = stream(options.seed, 10);
    out.start("AllManagementIssues");
    for (const std::string &name : names.issues) {
        commonStart(out, random, "ManagementIssue", name);
        out.attr("Performance", number(random.between(20, 100) / 100.0));
        commonChildren(out, random, 5, 20);
        out.leaf("Color", colorText(random));
        out.end();
    }
    out.end();
}

// Stream 11. Types at even positions get a corner radius from 2 to 8 and the others 0; the first
// type and every third one after it get a clear brush.
void writeTypes(XmlOut &out, const ProjectGeneratorOptions &options, const Names &names)
{
    Random random = stream(options.seed, 11);
    out.start("AllBarrierTypes");
    for (size_t t = 0; t < names.types.size(); ++t) {
        commonStart(out, random, "BarrierType", names.types[t]);
        commonChildren(out, random, 5, 20);
        factors(out, random, names, random.between(2, 4));
        out.start("TypeSettings");
        const auto setting = [&](std::string_view key, const std::string &value) {
            out.start(key);
            out.attr("Value", value);
            out.end();
        };
        setting("TypeOptions.Height", std::to_string(random.between(4, 7) * 10));
        setting("TypeOptions.Width", std::to_string(random.between(10, 20)));
        setting("TypeOptions.Radius", std::to_string(t % 2 == 0 ? random.between(2, 8) : 0));
        // The brush colour is a random 24-bit value written in decimal.
        setting("TypeOptions.Brush.Color", std::to_string(random.next() & 0xFFFFFF));
        setting("TypeOptions.Brush.Style", t % 3 == 0 ? "bsClear" : "bsSolid");
        setting("TypeOptions.Pen.Width", std::to_string(random.between(1, 3)));
        out.end();
        out.end();
    }
    out.end();
}

// Stream 12. About a quarter of generics are Custom, and only those carry their own management
// factors; the custom draw comes before commonStart, so it precedes the identifier draw.
void writeGenerics(XmlOut &out, const ProjectGeneratorOptions &options, const Names &names)
{
    Random random = stream(options.seed, 12);
    out.start("AllGenericBarriers");
    for (const std::string &name : names.generics) {
        const bool custom = random.chance(25);
        commonStart(out, random, "GenericBarrier", name);
        out.attr("BarrierType", random.pick(kTypeNames));
        out.attr("ManagementFactorType", custom ? "Custom" : "Default");
        out.attr("PFD", number(probability(random, 1, 4)));
        commonChildren(out, random, 10, 40);
        if (custom)
            factors(out, random, names, random.between(1, 3));
        // The 30 % draw is made only when measures exist, because && skips it otherwise.
        if (!names.measures.empty() && random.chance(30))
            references(out, "Measures", "MeasureReference", names.measures,
                       distinctPicks(random, random.between(1, 3), int(names.measures.size())));
        if (random.chance(15))
            links(out, random, name);
        out.end();
    }
    out.end();
}

// Stream 13. Role and event come from the plan, so the plan must exist before this section is
// written.
void writeConditions(XmlOut &out, const ProjectGeneratorOptions &options, const Names &names, const Plan &plan)
{
    Random random = stream(options.seed, 13);
    out.start("AllConditions");
    for (int c = 0; c < options.conditions; ++c) {
        const Role role = plan.roles[size_t(c)];
        const bool event = plan.event[size_t(c)];
        commonStart(out, random, "Condition", names.conditions[size_t(c)]);
        // Events get frequencies from 1.0E-7 to 9.9E-4, other conditions from 0.0001 to 0.99; only
        // events are revised.
        const double expected = event ? probability(random, 4, 7) : probability(random, 1, 4);
        out.attr("ExpectedFreq", number(expected * (event ? revisedFactor(options, 13, std::uint64_t(c)) : 1)));
        out.attr("Visible", random.chance(97) ? "True" : "False");
        // chance(5) is drawn before the role is tested, so the stream advances the same way for
        // every condition; a critical condition is never Undetermined.
        out.attr("EventOrCondition", random.chance(5) && role != Role::Critical ? "Undetermined"
                                                                               : (event ? "Event" : "Condition"));
        // Only consequence and boundary conditions draw a severity, which may be the empty entry
        // of kSeverities.
        out.attr("Severity", role == Role::Consequence || role == Role::Boundary ? random.pick(kSeverities) : "");
        out.attr("TypeOf", roleText(role));
        commonChildren(out, random, 25, 95);
        if (!names.measures.empty() && random.chance(10))
            references(out, "Measures", "MeasureReference", names.measures,
                       distinctPicks(random, random.between(1, 2), int(names.measures.size())));
        if (random.chance(3))
            links(out, random, names.conditions[size_t(c)]);
        out.end();
    }
    out.end();
}

// Stream 14. PFDs run from 1.0E-5 to 0.099 before a revision halves some of them.
void writeCommonElements(XmlOut &out, const ProjectGeneratorOptions &options, const Names &names)
{
    Random random = stream(options.seed, 14);
    out.start("AllCommonElements");
    for (int i = 0; i < options.commonElements; ++i) {
        commonStart(out, random, "CommonElement", names.commonElements[size_t(i)]);
        out.attr("PFD", number(probability(random, 2, 5) * revisedFactor(options, 14, std::uint64_t(i))));
        commonChildren(out, random, 5, 25);
        if (random.chance(30))
            factors(out, random, names, random.between(1, 2));
        out.leaf("Color", colorText(random));
        // Only common elements read before this one can be found.
        if (i > 0 && random.chance(40))
            references(out, "CommonElements", "CommonElementReference", names.commonElements,
                       distinctPicks(random, random.between(1, 2), i));
        out.end();
    }
    out.end();
}

// Stream 15. The issue is picked straight from kIssueNames, the same list names.issues is copied
// from.
void writeMeasures(XmlOut &out, const ProjectGeneratorOptions &options, const Names &names)
{
    Random random = stream(options.seed, 15);
    out.start("AllMeasures");
    for (const std::string &name : names.measures) {
        commonStart(out, random, "Measure", name);
        out.attr("Performance", number(random.between(0, 100) / 100.0));
        out.attr("ManagementIssue", random.pick(kIssueNames));
        commonChildren(out, random, 5, 25);
        if (random.chance(20))
            links(out, random, name);
        out.end();
    }
    out.end();
}

// Writes Description, TimeStamp and AbsPos first, then the operation's references; pfdFactor
// scales only a barrier's PFD.
void writeOperation(XmlOut &out, Random &random, const Names &names, const DiagramPlan &diagram,
                    const OperationPlan &operation, const std::string &name, double pfdFactor)
{
    // Maps an entry index of the diagram to its project condition name.
    auto conditionName = [&](int index) -> const std::string & {
        return names.conditions[size_t(diagram.conditions[size_t(index)])];
    };
    auto reference = [&](std::string_view tag, const std::string &target) {
        out.start(tag);
        out.attr("Name", target);
        out.end();
    };
    switch (operation.kind) {
    case OperationKind::Barrier: {
        // Custom and generic are drawn before commonStart; about 80 % of barriers refer to a
        // generic barrier.
        const bool custom = random.chance(20);
        const int generic = random.chance(80) ? random.below(int(names.generics.size())) : -1;
        commonStart(out, random, "Barrier", name);
        out.attr("BarrierType", random.pick(kTypeNames));
        out.attr("ManagementFactorType", custom ? "Custom" : "Default");
        out.attr("PFD", number(probability(random, 1, 4) * pfdFactor));
        commonChildren(out, random, 30, 100);
        position(out, random, operation.position);
        if (generic >= 0)
            reference("GenericBarrier", names.generics[size_t(generic)]);
        reference("DemandCondition", conditionName(operation.inputs[0]));
        reference("ConditionOnFailure", conditionName(operation.outputs[0]));
        // -1 means no success condition, so ConditionOnSuccess is left out.
        if (operation.outputs[1] >= 0)
            reference("ConditionOnSuccess", conditionName(operation.outputs[1]));
        if (!names.commonElements.empty() && random.chance(40))
            references(out, "CommonElements", "CommonElementReference", names.commonElements,
                       distinctPicks(random, random.between(1, 3), int(names.commonElements.size())));
        if (custom)
            factors(out, random, names, random.between(1, 3));
        if (!names.measures.empty() && random.chance(25))
            references(out, "Measures", "MeasureReference", names.measures,
                       distinctPicks(random, random.between(1, 3), int(names.measures.size())));
        if (random.chance(10))
            links(out, random, name);
        out.end();
        break;
    }
    case OperationKind::Gate: {
        commonStart(out, random, "Gate", name);
        out.attr("TypeOf", random.chance(50) ? "AND" : "OR");
        out.attr("Visible", "True");
        commonChildren(out, random, 5, 30);
        position(out, random, operation.position);
        reference("OutputCondition", conditionName(operation.outputs[0]));
        out.start("InputConditions");
        for (const int input : operation.inputs)
            reference("ConditionReference", conditionName(input));
        out.end();
        out.end();
        break;
    }
    case OperationKind::Branch: {
        commonStart(out, random, "EventBranch", name);
        out.attr("VisibleName", random.chance(70) ? "True" : "False");
        out.attr("HideVisibility", random.chance(20) ? "True" : "False");
        out.attr("FormatProcent", random.chance(50) ? "True" : "False");
        commonChildren(out, random, 15, 50);
        position(out, random, operation.position);
        reference("InputCondition", conditionName(operation.inputs[0]));
        out.start("OutputSets");
        // Shares are whole percentages that sum to 100: each output but the last draws from 1 to
        // left-1, and the last takes the rest. With two outputs, for example, 37 and 63 are
        // written as 0.37 and 0.63; with three, a first draw of 99 leaves the second 1 and the
        // last 0.
        int left = 100;
        for (size_t i = 0; i < operation.outputs.size(); ++i) {
            const int share = i + 1 == operation.outputs.size() ? left : random.between(1, left - 1);
            left -= share;
            out.start("OutputSet");
            out.attr("ConditionName", conditionName(operation.outputs[i]));
            out.attr("Text", i == 0 ? "Yes" : (i == 1 ? "No" : "Partly"));
            out.attr("Probability", number(share / 100.0));
            // Gives offsets of -20, 0 and 20 for the first, second and third output.
            out.attr("NodeOffSet", (long long)(i) * 20 - 20);
            out.end();
        }
        out.end();
        if (random.chance(10))
            links(out, random, name);
        out.end();
        break;
    }
    }
}

// Stream 16 supplies every diagram's names, operations and positions in turn, so adding an
// operation shifts the values of every later diagram.
void writeDiagrams(XmlOut &out, const ProjectGeneratorOptions &options, const Names &names, const Plan &plan)
{
    Random random = stream(options.seed, 16);
    out.start("BarrierDiagrams");
    for (size_t d = 0; d < plan.diagrams.size(); ++d) {
        const DiagramPlan &diagram = plan.diagrams[d];
        // Names look like Diagram 001 Ignition.
        commonStart(out, random, "BarrierDiagram", numbered("Diagram ", int(d) + 1, 3, random.pick(kConditionPhrases)));
        commonChildren(out, random, 10, 40);

        // Starts inverted so the first point sets both corners. Each point counts 70 to the left
        // and right and 30 above and below; 20 of margin is then added, and 40 below. Example: a
        // single point at (100, 500) gives 10, 450, 190, 570.
        Point upperLeft{1000, 1000}, lowerRight{-1000, -1000};
        auto widen = [&](Point p) {
            upperLeft = {std::min(upperLeft.x, p.x - 70), std::min(upperLeft.y, p.y - 30)};
            lowerRight = {std::max(lowerRight.x, p.x + 70), std::max(lowerRight.y, p.y + 30)};
        };
        for (const Point &p : diagram.positions)
            widen(p);
        for (const OperationPlan &operation : diagram.operations)
            widen(operation.position);
        out.start("BarrierGraphSize");
        out.attr("UpperLeftX", upperLeft.x - 20);
        out.attr("UpperLeftY", upperLeft.y - 20);
        out.attr("LowerRightX", lowerRight.x + 20);
        out.attr("LowerRightY", lowerRight.y + 40);
        out.end();

        out.start("DiagramBarriers");
        for (size_t j = 0; j < diagram.operations.size(); ++j) {
            const OperationPlan &operation = diagram.operations[j];
            const char *prefix = operation.kind == OperationKind::Barrier ? "B" : (operation.kind == OperationKind::Gate ? "G" : "E");
            // Joins the kind letter, the diagram number and the operation number, such as B001-003
            // Level alarm for a barrier; gates and branches get no phrase, as in G001-004.
            std::string name = numbered(prefix, int(d) + 1, 3, {});
            name += numbered("-", int(j) + 1, 3,
                             operation.kind == OperationKind::Barrier ? random.pick(kBarrierPhrases) : "");
            // The index d*1,000,000+j differs for every operation, because CheckGeneratorOptions
            // keeps operations per diagram at 1,000,000 or fewer. It is computed for every kind
            // but used only by barriers.
            writeOperation(out, random, names, diagram, operation, name,
                           revisedFactor(options, 16, std::uint64_t(d) * 1000000 + j));
        }
        out.end();

        // Each listed entry is written with its planned position and a random XM and YM.
        auto positionList = [&](std::string_view tag, const std::vector<int> &entries) {
            out.start(tag);
            for (const int i : entries) {
                out.start("ConditionReference");
                out.attr("Name", names.conditions[size_t(diagram.conditions[size_t(i)])]);
                position(out, random, diagram.positions[size_t(i)]);
                out.end();
            }
            out.end();
        };
        positionList("InitialConditions", diagram.initial);
        positionList("IntermediateConditions", diagram.intermediate);
        // The critical condition also appears in the intermediate list; CriticalEvent only names
        // it.
        if (diagram.critical >= 0) {
            out.start("CriticalEvent");
            out.attr("Name", names.conditions[size_t(diagram.conditions[size_t(diagram.critical)])]);
            out.end();
        }
        positionList("Consequences", diagram.consequences);
        out.end();
    }
    out.end();
}

// Fixed settings, written last, with no random draws.
void writeSettings(XmlOut &out)
{
    out.start("ProjectSettings");
    const std::array<std::pair<const char *, const char *>, 7> entries = {{
        {"BarrierOptions.Height", "50"},
        {"BarrierOptions.Brush.Color", "12632256"},
        {"GateOptions.Width", "35"},
        {"Margin", "20"},
        {"SnapSize", "10"},
        {"ShowMarkDependency", "False"},
        {"ShowProbabilityInGraph", "True"},
    }};
    for (const auto &[key, value] : entries) {
        out.start(key);
        out.attr("Value", value);
        out.end();
    }
    out.end();
}

} // namespace

// Returns an empty string when the counts are in range, otherwise the first problem found.
// Negatives are checked first, then the minimum number of conditions, then the upper limits; seed
// and revision are not checked.
std::string CheckGeneratorOptions(const ProjectGeneratorOptions &options)
{
    if (options.diagrams < 0 || options.operationsPerDiagram < 0 || options.commonElements < 0)
        return "counts must not be negative";
    if (options.conditions < 4)
        return "a project needs at least 4 conditions";
    if (options.diagrams > 1000000 || options.operationsPerDiagram > 1000000 || options.conditions > 100000000
        || options.commonElements > 100000000)
        return "counts are too large";
    return {};
}

void GenerateProject(const ProjectGeneratorOptions &options, const std::function<void(std::string_view)> &sink)
{
    const Plan plan = makePlan(options);
    // About one generic barrier per 50 operations, kept between 4 and 500: 100 diagrams of 100
    // operations give 200.
    const int genericCount = std::max(4, std::min(500, options.diagrams * options.operationsPerDiagram / 50));
    // One measure per ten conditions, at least 4: 10,000 conditions give 1,000.
    const int measureCount = std::max(4, options.conditions / 10);
    const Names names = makeNames(options, genericCount, measureCount);

    // Declared before out, so it is destroyed after it; the text still buffered reaches the sink
    // when writer goes out of scope at the end of this function.
    Writer writer(sink);
    XmlOut out(writer);
    // Stream 3 supplies only the project description and the identifier-free head.
    Random random = stream(options.seed, 3);
    out.declaration();
    out.start("BarrierProject");
    out.attr("Name", "Generated project " + std::to_string(options.seed));
    out.attr("ManCalculationMethod", "MultiplicativePFD");
    out.leaf("BarrierProjectDescription", description(random, 20, 40));
    writeIssues(out, options, names);
    writeTypes(out, options, names);
    writeGenerics(out, options, names);
    writeConditions(out, options, names, plan);
    writeCommonElements(out, options, names);
    writeMeasures(out, options, names);
    writeDiagrams(out, options, names, plan);
    writeSettings(out);
    out.end();
    out.finish();
}

// Appends every piece, in order, to one string.
std::string GenerateProjectText(const ProjectGeneratorOptions &options)
{
    std::string text;
    GenerateProject(options, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

bool WriteGeneratedProject(const ProjectGeneratorOptions &options, const std::string &fileName, std::string *error)
{
    // Binary mode writes the text byte for byte, with no newline translation.
    std::FILE *file = std::fopen(fileName.c_str(), "wb");
    if (!file) {
        if (error)
            *error = "cannot create " + fileName + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    // After the first short write the remaining pieces are skipped, but generation still runs to
    // its end.
    GenerateProject(options, [&](std::string_view piece) {
        if (ok && std::fwrite(piece.data(), 1, piece.size(), file) != piece.size())
            ok = false;
    });
    // A failing fclose also fails the call, since buffered data may not have reached the file.
    if (std::fclose(file) != 0)
        ok = false;
    // The message uses errno as the last failing call left it. error may be null, and a partly
    // written file is not removed.
    if (!ok && error)
        *error = "cannot write " + fileName + ": " + std::strerror(errno);
    return ok;
}
