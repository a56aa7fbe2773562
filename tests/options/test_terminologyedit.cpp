// The rules behind the "Customized Terminology" dialog.
#include "options/options.h"
#include "options/terminologyedit.h"
#include "quantification/quantification.h"
#include "settings/terms.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The text that stands for the native terminology in the entry list, the name field and
// CurrentTermsName.
const QString kNative = QStringLiteral("(Native)");

// Grid row of the native term, used to address cells in the edit.
int Row(const char *nativeText)
{
    return TermIndexOfNative(S(nativeText));
}

class TerminologyEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLocalOptions();
    }
    // Replaces the terminology file with a copy of a test fixture, creating its folder first.
    // Owner read and write permissions are set so that the edit can later write the file, whatever
    // permissions the copy carried.
    void installFile(const char *fixture)
    {
        QDir().mkpath(QFileInfo(TerminologyFileName()).path());
        QFile::remove(TerminologyFileName());
        ASSERT_TRUE(QFile::copy(TestDataPath(S("settings/") + S(fixture)), TerminologyFileName()));
        QFile::setPermissions(TerminologyFileName(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // The project's stores on a document of its own, as opening leaves them.
    void openProject(std::initializer_list<const char *> terms)
    {
        // Both stores are attached to the root of this document. ProjectTerminology starts empty,
        // and then the given terms are filled in.
        m_project.LoadFromText(QByteArrayLiteral("<BarrierProject><ProjectTerminology/></BarrierProject>"));
        ProjectOptions = std::make_unique<TXMLSettings>(S("ProjectSettings"), m_project.DocumentElement());
        ProjectTerms = std::make_unique<TXMLSettings>(S("ProjectTerminology"), m_project.DocumentElement());
        for (const char *line : terms) {
            const QString text = S(line);
            // Each "key=value" is split at the first "=". section(..., 1) keeps the rest, so a
            // value may itself contain "=".
            ProjectTerms->SetSettings(text.section(QLatin1Char('='), 0, 0), text.section(QLatin1Char('='), 1));
        }
        // The terms are written into the XML node so that reading back from the document finds
        // them.
        ProjectTerms->SaveToXMLNode();
    }
    /// The stored terminology of that name as its lines; empty when the file lacks it.
    QStringList stored(const QString &name)
    {
        // The file is loaded fresh on every call, so this reports what was written to disk, not
        // state held in memory.
        TerminologyFile file;
        file.Load();
        if (!file.Contains(name))
            return {};
        auto store = file.Store(name);
        store->LoadFromXMLNode();
        return store->Lines();
    }

    TXMLDocument m_project;
};

// With no file present, activation creates one that has a CustomTerms element. The list holds only
// the native and the add-new entries, and all 82 cells show a single space, meaning unchanged from
// native.
TEST_F(TerminologyEdit, FirstActivationStartsTheFileAndShowsNativeTerms)
{
    TTerminologyEdit edit;
    edit.Activate();
    EXPECT_TRUE(QFileInfo::exists(TerminologyFileName()));
    EXPECT_TRUE(ReadWholeFile(TerminologyFileName()).contains("<CustomTerms"));
    EXPECT_EQ(edit.Entries(), (QStringList{kNative, S("(Add new terminology)")}));
    EXPECT_EQ(edit.SelectedEntry(), 0);
    EXPECT_EQ(edit.NameField(), kNative);
    EXPECT_EQ(edit.Cells().size(), 82);
    EXPECT_EQ(edit.Cells(), QStringList(82, S(" ")));
}

// A malformed file raises an EFileError whose message names CustomTerms.xml. The file's bytes stay
// exactly as they were.
TEST_F(TerminologyEdit, AnUnreadableFileIsNamedAndLeftAsItWas)
{
    installFile("terms_malformed.xml");
    const QByteArray before = ReadWholeFile(TerminologyFileName());
    TTerminologyEdit edit;
    try {
        edit.Activate();
        ADD_FAILURE() << "no error";
    } catch (const EFileError &error) {
        EXPECT_TRUE(error.message().contains(S("CustomTerms.xml"))) << error.message().toStdString();
    }
    EXPECT_EQ(ReadWholeFile(TerminologyFileName()), before);
}

// The entries come in this order: terminologies from the file, the project's own, native, and then
// add-new.
TEST_F(TerminologyEdit, TheListHoldsFileProjectNativeAndNew)
{
    installFile("terms_offshore.xml");
    openProject({"TermsName=Plant", "Gate=Valve"});
    CurrentTermsName = S("Plant");
    TTerminologyEdit edit;
    edit.Activate();
    EXPECT_EQ(edit.Entries(), (QStringList{S("Offshore"), S("Current project terminology: Plant"), kNative,
                                           S("(Add new terminology)")}));
    // The project's terminology is in force, so its entry is chosen and applied.
    EXPECT_EQ(edit.SelectedEntry(), 1);
    EXPECT_EQ(edit.NameField(), S("Plant"));
    EXPECT_EQ(edit.Cells().at(Row("Gate")), S("Valve"));
    EXPECT_EQ(Term(S("Gate")), S("Valve"));

    // Choosing the Offshore entry from the file applies its terms on top of the native ones, so
    // the project's Gate=Valve is gone. Its grid shows a single space for Gate, which Offshore
    // leaves native.
    edit.SelectEntry(0);
    EXPECT_EQ(edit.NameField(), S("Offshore"));
    EXPECT_EQ(edit.EditedName(), S("Offshore"));
    EXPECT_EQ(Term(S("Barrier")), S("Safeguard"));
    EXPECT_EQ(Term(S("Gate")), S("Gate")); // native before applying
    EXPECT_EQ(edit.Cells().at(Row("Critical Event")), S("Top Event"));
    EXPECT_EQ(edit.Cells().at(Row("Gate")), S(" "));

    // "(Native)": native terms, the grid as it was.
    edit.SelectEntry(2);
    EXPECT_EQ(Term(S("Barrier")), S("Barrier"));
    EXPECT_EQ(edit.Cells().at(Row("Barrier")), S("Safeguard"));
    EXPECT_EQ(edit.NameField(), kNative);
}

// A current name that matches no entry leaves nothing selected (-1). The name still fills the name
// field and the edited name.
TEST_F(TerminologyEdit, ActivationWithANameNotListedKeepsIt)
{
    CurrentTermsName = S("Gone");
    TTerminologyEdit edit;
    edit.Activate();
    EXPECT_EQ(edit.SelectedEntry(), -1);
    EXPECT_EQ(edit.NameField(), S("Gone"));
    EXPECT_EQ(edit.EditedName(), S("Gone"));
}

// A new terminology is named first, then add-new is chosen and two cells are filled. In the stored
// lines TermsName comes first, and the key "/y" is kept as "Slash20y".
TEST_F(TerminologyEdit, ANewTerminologyIsAcceptedIntoTheFileAndTheLocalOptions)
{
    TTerminologyEdit edit;
    edit.Activate();
    edit.SetNameField(S("Rail"));
    edit.NameFieldLeft();
    edit.SelectEntry(1); // "(Add new terminology)"
    edit.SetCell(Row("Barrier"), S("Guard"));
    edit.SetCell(Row("/y"), S("per annum"));
    ASSERT_TRUE(edit.Accept());
    EXPECT_EQ(CurrentTermsName, S("Rail"));
    EXPECT_EQ(Term(S("Barrier")), S("Guard"));
    EXPECT_EQ(stored(S("Rail")), (QStringList{S("TermsName=Rail"), S("Barrier=Guard"), S("Slash20y=per annum")}));
    TMySettings local(S("VantraOptions"));
    local.Load();
    EXPECT_EQ(local.Lines(), QStringList{S("Terminology=Rail")});
    // The per-year event caption takes the text of the "/y" term.
    EXPECT_EQ(EventQuantUnit[evqFreqYear], S("per annum")); // the captions follow the terms

    // Back to native: the local entry goes, the stored terminology stays.
    TTerminologyEdit again;
    again.Activate();
    EXPECT_EQ(again.Entries().at(again.SelectedEntry()), S("Rail"));
    again.SelectEntry(int(again.Entries().indexOf(kNative)));
    ASSERT_TRUE(again.Accept());
    EXPECT_EQ(CurrentTermsName, kNative);
    local.Load();
    EXPECT_TRUE(local.Lines().isEmpty());
    EXPECT_FALSE(stored(S("Rail")).isEmpty());
}

// In these cases a leading digit, a space, a leading "xml" and an empty name are all refused,
// while a leading underscore, "-" and "." are accepted. The file is removed in each case so that
// every run starts fresh.
TEST_F(TerminologyEdit, NamesMustBeTerminologyNames)
{
    const struct
    {
        const char *name;
        bool accepted;
    } cases[] = {{"1abc", false}, {"my terms", false}, {"xmlTerms", false}, {"", false},
                 {"_abc", true},   {"Terms-2.b", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(TerminologyFileName());
        MessageRecorder messages;
        TTerminologyEdit edit;
        edit.Activate();
        edit.SetNameField(S(c.name));
        edit.NameFieldLeft();
        EXPECT_EQ(edit.Accept(), c.accepted);
        EXPECT_EQ(stored(S(c.name)).isEmpty(), !c.accepted);
        // A refusal shows exactly one warning, TerminologyNameWarning, and stores nothing.
        if (!c.accepted) {
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.texts().at(0), TerminologyNameWarning());
            EXPECT_EQ(messages.requests().at(0).kind, MessageKind::Warning);
        }
    }
}

// Offshore is in force. A single space keeps the loaded "Top Event", an emptied cell makes its
// term read empty and drops its line, and Gate gains a new entry. A space in a key is kept as
// "sp20".
TEST_F(TerminologyEdit, TheSingleSpaceRule)
{
    installFile("terms_offshore.xml");
    CurrentTermsName = S("Offshore");
    TTerminologyEdit edit;
    edit.Activate();
    ASSERT_EQ(edit.NameField(), S("Offshore"));
    // A customised text equal to the native one shows as a single space and is kept as loaded.
    edit.SetCell(Row("Critical Event"), S(" "));
    // Emptied: the term reads empty and its entry goes.
    edit.SetCell(Row("Barrier"), QString());
    edit.SetCell(Row("Gate"), S("Junction"));
    ASSERT_TRUE(edit.CollectTerms());
    EXPECT_EQ(Term(S("Barrier")), QString());
    EXPECT_EQ(Term(S("Critical Event")), S("Top Event"));
    EXPECT_EQ(edit.WorkingStore().Lines(),
              (QStringList{S("TermsName=Offshore"), S("Criticalsp20Event=Top Event"), S("Gate=Junction")}));

    // The native name and an empty name are both refused by CollectTerms, with the same message
    // each time.
    MessageRecorder messages;
    edit.SetNameField(kNative);
    EXPECT_FALSE(edit.CollectTerms());
    edit.SetNameField(QString());
    EXPECT_FALSE(edit.CollectTerms());
    EXPECT_EQ(messages.texts(), QStringList(2, S("The object in this form still has an empty name")));
}

// Message answers are taken in the order they were scripted. Deleting after Yes changes only the
// list, so Cancel leaves the file's bytes unchanged.
TEST_F(TerminologyEdit, DeletingNeedsAcceptToReachTheFile)
{
    installFile("terms_offshore.xml");
    const QByteArray before = ReadWholeFile(TerminologyFileName());
    MessageRecorder messages;
    messages.script({mbYes});
    TTerminologyEdit edit;
    edit.Activate();
    edit.DeleteEntry(0);
    EXPECT_EQ(messages.texts(), QStringList{S("Do you really want to delete the terminology Offshore")});
    EXPECT_EQ(edit.Entries(), (QStringList{kNative, S("(Add new terminology)")}));
    EXPECT_EQ(edit.NameField(), kNative);
    edit.Cancel();
    EXPECT_EQ(ReadWholeFile(TerminologyFileName()), before);

    messages.clear();
    // No keeps Offshore. Deleting the native entry shows a plain notice, which uses the OK answer.
    // The final Yes deletes Offshore, and Accept writes the change to the file.
    messages.script({mbNo, mbOK, mbYes});
    edit.Activate();
    edit.DeleteEntry(0); // No: kept
    EXPECT_EQ(edit.Entries().at(0), S("Offshore"));
    edit.DeleteEntry(int(edit.Entries().indexOf(kNative)));
    EXPECT_EQ(messages.texts().last(), S("Terminology (Native) not found in repository - no action"));
    EXPECT_EQ(messages.requests().back().kind, MessageKind::Plain);
    edit.DeleteEntry(0);
    ASSERT_TRUE(edit.Accept());
    EXPECT_TRUE(stored(S("Offshore")).isEmpty());
}

// Accepting a new terminology Other with Barrier=Wall makes it current, so that later visits start
// from it.
TEST_F(TerminologyEdit, CancelBringsBackTheTerminologyOfActivation)
{
    installFile("terms_offshore.xml");
    CurrentTermsName = S("Offshore");
    TTerminologyEdit edit;
    edit.Activate();
    edit.SelectEntry(int(edit.Entries().indexOf(S("(Add new terminology)"))));
    edit.SetCell(Row("Barrier"), S("Wall"));
    edit.SetNameField(S("Other"));
    edit.NameFieldLeft();
    ASSERT_TRUE(edit.Accept());
    EXPECT_EQ(CurrentTermsName, S("Other"));

    // A later visit chooses another terminology and cancels.

    TTerminologyEdit second;
    second.Activate();
    // Choosing an entry applies it at once, which changes CurrentTermsName before any Accept.
    // Cancel then restores Other and its terms.
    second.SelectEntry(int(second.Entries().indexOf(S("Offshore"))));
    EXPECT_EQ(CurrentTermsName, S("Offshore"));
    second.Cancel();
    EXPECT_EQ(CurrentTermsName, S("Other"));
    EXPECT_EQ(Term(S("Barrier")), S("Wall"));

    // Native at activation: choosing applied a terminology, Cancel takes name and terms back.
    CurrentTermsName = kNative;
    // Native terms are restored so that the third visit starts from native.
    RestoreNativeTerms();
    TTerminologyEdit third;
    third.Activate();
    third.SelectEntry(0);
    third.Cancel();
    EXPECT_EQ(CurrentTermsName, kNative);
    EXPECT_EQ(Term(S("Barrier")), S("Barrier"));
}

// AddToProject writes the grid into ProjectTerms and its XML node, and clears changesSaved.
TEST_F(TerminologyEdit, CancelKeepsWhatWasAddedToTheProject)
{
    openProject({"TermsName=Plant", "Gate=Valve"});
    ApplyTerminology(*ProjectTerms);
    TTerminologyEdit edit;
    edit.Activate();
    ASSERT_EQ(edit.NameField(), S("Plant"));
    edit.SetCell(Row("Gate"), S("Damper"));
    bool changesSaved = true;
    edit.AddToProject(changesSaved);
    EXPECT_FALSE(changesSaved);
    QString gate;
    ProjectTerms->GetSettings(S("Gate"), gate);
    EXPECT_EQ(gate, S("Damper"));
    EXPECT_EQ(NodeXml(FindNode(m_project.DocumentElement(), "ProjectTerminology")),
              S("<ProjectTerminology><TermsName Value=\"Plant\"/><Gate Value=\"Damper\"/></ProjectTerminology>"));
    // Cancel reads the project's terminology back from the document, which holds the addition.
    edit.SetCell(Row("Gate"), S("Lock"));
    // The later edit, Lock, is discarded by Cancel, but the Damper saved in the document stays in
    // force.
    edit.Cancel();
    ProjectTerms->GetSettings(S("Gate"), gate);
    EXPECT_EQ(gate, S("Damper"));
    EXPECT_EQ(Term(S("Gate")), S("Damper"));
    EXPECT_EQ(CurrentTermsName, S("Plant"));
}

// Without a project there is no project entry, and AddToProject changes nothing and shows no
// message.
TEST_F(TerminologyEdit, AddToProject)
{
    // No project: nothing to change.
    {
        MessageRecorder messages;
        TTerminologyEdit edit;
        edit.Activate();
        EXPECT_FALSE(edit.Entries().join(QString()).contains(S("Current project terminology: ")));
        edit.SetNameField(S("Solo"));
        edit.NameFieldLeft();
        bool changesSaved = true;
        edit.AddToProject(changesSaved);
        EXPECT_TRUE(changesSaved);
        EXPECT_EQ(messages.count(), 0);
    }
    openProject({"TermsName=Plant", "Gate=Valve"});
    TTerminologyEdit edit;
    edit.Activate();
    bool changesSaved = true;
    // A bad name is refused as by "Accept".
    MessageRecorder messages;
    edit.SetNameField(S("9lives"));
    edit.NameFieldLeft();
    edit.AddToProject(changesSaved);
    EXPECT_TRUE(changesSaved);
    EXPECT_EQ(messages.texts(), QStringList{TerminologyNameWarning()});
    // "(Native)" empties the project's terminology.
    edit.SetNameField(kNative);
    edit.NameFieldLeft();
    edit.AddToProject(changesSaved);
    EXPECT_FALSE(changesSaved);
    EXPECT_EQ(ProjectTerms->Count(), 0);
    EXPECT_EQ(ChildCount(ProjectTerms->Node()), 0);
}

// With a project open that has no FrequencyClassNames of its own, Accept sets the four class names
// from the terms, so Frequent becomes Often.
TEST_F(TerminologyEdit, AcceptWithAProjectRenamesTheFrequencyClasses)
{
    openProject({});
    FrequencyClassNames = {S("a"), S("b")};
    TTerminologyEdit edit;
    edit.Activate();
    edit.SetNameField(S("Rail"));
    edit.NameFieldLeft();
    edit.SetCell(Row("Frequent"), S("Often"));
    ASSERT_TRUE(edit.Accept());
    EXPECT_EQ(FrequencyClassNames, (QStringList{S("Often"), S("Probable"), S("Improbable"), S("Very Improbable")}));

    // The project's own names win.
    ProjectOptions->SetSettings(S("FrequencyClassNames"), S("x)%(y"));
    FrequencyClassNames = {S("x"), S("y")};
    TTerminologyEdit again;
    again.Activate();
    ASSERT_TRUE(again.Accept());
    EXPECT_EQ(FrequencyClassNames, (QStringList{S("x"), S("y")}));
}

// The folder is blocked only after activation, so Accept throws an EFileError that names
// CustomTerms.xml.
TEST_F(TerminologyEdit, AFileThatCannotBeWrittenIsNamedAndNotNamedLocally)
{
    TTerminologyEdit edit;
    edit.Activate();
    edit.SetNameField(S("Rail"));
    edit.NameFieldLeft();
    const QString blocked = MakeBlockedAppDataFolder(S("terms_blocked"));
    ASSERT_FALSE(blocked.isEmpty());
    AppDataScope scope(blocked);
    try {
        edit.Accept();
        ADD_FAILURE() << "no error";
    } catch (const EFileError &error) {
        EXPECT_TRUE(error.message().contains(S("CustomTerms.xml"))) << error.message().toStdString();
    }
    // The local options do not name a terminology the file could not take.
    QString name;
    EXPECT_FALSE(LocalOptions->GetSettings(S("Terminology"), name));
}

TEST_F(TerminologyEdit, AnyTypedTextLeavesTheFileReadable)
{
    // A control character, a lone surrogate, XML special characters, a line break and a
    // 5000-character text are each typed into one of the first five cells.
    const QString typed[] = {S("a\x01z"), QString(QChar(0xD800)) + S("x"), S("<&>\"'"), S("line\nbreak"),
                             QString(5000, QLatin1Char('w'))};
    TTerminologyEdit edit;
    edit.Activate();
    edit.SetNameField(S("Odd"));
    edit.NameFieldLeft();
    for (int i = 0; i < int(std::size(typed)); ++i)
        edit.SetCell(i, typed[i]);
    ASSERT_TRUE(edit.Accept());

    TTerminologyEdit again;
    // The file is read back again: the name and the XML special characters return unchanged, the
    // long text is cut to MaxTermLength, and TermsName plus the five typed cells are all stored.
    again.Activate(); // reads the file
    EXPECT_EQ(again.NameField(), S("Odd"));
    EXPECT_EQ(again.Cells().at(2), S("<&>\"'"));
    EXPECT_EQ(again.Cells().at(4), QString(MaxTermLength, QLatin1Char('w'))); // cut where reading would refuse it
    EXPECT_EQ(stored(S("Odd")).size(), 1 + int(std::size(typed)));
}

} // namespace
