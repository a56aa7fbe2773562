#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <sstream>

QString TestDataPath(const QString &name)
{
    return QStringLiteral(VANTRIX_TEST_DATA "/") + name;
}

QByteArray ReadWholeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString MakeTempFolder(const QString &name)
{
    const QString root = qEnvironmentVariable("VANTRIX_TEST_TMP");
    QDir dir(root + QLatin1Char('/') + name);
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

QString NodeXml(TXMLNode node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

AppDataScope::AppDataScope(const QString &folder) : m_saved(qgetenv("APPDATA"))
{
    qputenv("APPDATA", QFile::encodeName(folder));
}

AppDataScope::~AppDataScope()
{
    qputenv("APPDATA", m_saved);
}

QString MakeBlockedAppDataFolder(const QString &name)
{
    const QString folder = MakeTempFolder(name);
    QFile blocker(folder + QStringLiteral("/vantrix"));
    return blocker.open(QIODevice::WriteOnly) ? folder : QString();
}
