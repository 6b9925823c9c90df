/*
 * Builds a QFont for a face from a font file found in a list of directories. MakeFont picks the
 * file by face and weight, has it registered with Qt on first use, and sets the family name that
 * comes back. If that name is empty, a style hint is left to guide Qt's choice of font.
 */
#include "ui/shell/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {

struct FontFile {
    const char* regular;
    const char* bold;
};

FontFile FileOf(Face face)
{
    switch (face) {
    case Face::CourierNew: return {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf"};
    case Face::Symbol: return {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"};
    case Face::Tahoma: return {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    case Face::ArialBlack: return {"DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf"};
    case Face::MSSansSerif: return {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"};
    }
    return {"", ""};
}

// The family a font file registers, or an empty string when it is not found.
QString FamilyOfFile(const QString& fileName)
{
    // Failures are kept too: a file that was not found yields an empty family from then on,
    // without another search.
    static QHash<QString, QString> loaded;
    if (auto it = loaded.constFind(fileName); it != loaded.constEnd())
        return *it;
    QString family;
    const QStringList dirs = QString::fromUtf8(STUKOTEI_FONT_DIRS).split(u':', Qt::SkipEmptyParts);
    for (const QString& dir : dirs) {
        const QString path = dir + u'/' + fileName;
        if (!QFile::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        // A file that Qt cannot load gives -1, and the search goes on in the next directory.
        if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty()) {
            family = QFontDatabase::applicationFontFamilies(id).constFirst();
            break;
        }
    }
    loaded.insert(fileName, family);
    return family;
}

}  // namespace

QFont MakeFont(Face face, int pixelSize, bool bold)
{
    const FontFile file = FileOf(face);
    QString family = FamilyOfFile(QString::fromLatin1(bold ? file.bold : file.regular));
    QFont font;
    if (!family.isEmpty()) {
        font.setFamily(family);
        // Without merging, Qt does not take characters the file lacks from other fonts.
        font.setStyleStrategy(QFont::NoFontMerging);
    } else {
        font.setStyleHint(face == Face::CourierNew ? QFont::Monospace : QFont::SansSerif);
    }
    font.setPixelSize(pixelSize);
    // Arial Black has no light weight: its stand-in is always the bold file.
    font.setBold(bold || face == Face::ArialBlack);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}
