/*
 * Keeps the user's list of external programs in memory and mirrors it to one stored setting. load
 * parses the stored text into m_apps. addOrReplace, remove and move change m_apps and then call
 * save, which serialises the whole list back, so the stored value follows the last change.
 */
#include "feed/core/ExternalAppList.h"

#include "foundation/C_REGISTER.h"

namespace vxap {

namespace {

const QString kSetupKey = QStringLiteral("Setup");
const QString kValueName = QStringLiteral("ExternalApp");

// Either character would split a record or a field when the text is parsed again.
bool holdsSeparator(const QString& field)
{
    return field.contains(QLatin1Char(',')) || field.contains(QLatin1Char(';'));
}

} // namespace

QList<EXTERNAL_APP> ExternalAppList::parse(QStringView text)
{
    QList<EXTERNAL_APP> apps;
    // Empty pieces, like the one after the final ';', are skipped; "A,/a,/d;B,/b;" keeps only A,
    // as B has two fields.
    for (QStringView record : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QList<QStringView> fields = record.split(QLatin1Char(','));
        if (fields.size() != 3)
            continue;
        EXTERNAL_APP app { fields.at(0).toString(), fields.at(1).toString(), fields.at(2).toString() };
        // A blank folder is accepted here, though addOrReplace refuses one through complete.
        if (app.title.trimmed().isEmpty() || app.path.trimmed().isEmpty())
            continue;
        apps.append(app);
    }
    return apps;
}

QString ExternalAppList::serialise(const QList<EXTERNAL_APP>& apps)
{
    QString text;
    for (const EXTERNAL_APP& app : apps)
        text += app.title + QLatin1Char(',') + app.path + QLatin1Char(',') + app.folder + QLatin1Char(';');
    return text;
}

bool ExternalAppList::complete(const EXTERNAL_APP& app)
{
    return !app.title.isEmpty() && !app.path.isEmpty() && !app.folder.isEmpty();
}

bool ExternalAppList::storable(const EXTERNAL_APP& app)
{
    return !holdsSeparator(app.title) && !holdsSeparator(app.path) && !holdsSeparator(app.folder);
}

void ExternalAppList::load()
{
    // A missing value parses as empty text, giving an empty list.
    m_apps = parse(ReadSetting(kSetupKey, kValueName).value_or(QString()));
}

void ExternalAppList::save() const
{
    WriteSetting(kSetupKey, kValueName, serialise(m_apps));
}

int ExternalAppList::addOrReplace(const EXTERNAL_APP& app)
{
    if (!complete(app) || !storable(app))
        return -1;
    int index = -1;
    for (int i = 0; i < m_apps.size(); ++i) {
        // Entries are matched by exact path only; the title and folder of the match are
        // overwritten.
        if (m_apps.at(i).path == app.path) {
            index = i;
            break;
        }
    }
    if (index >= 0) {
        m_apps[index].title = app.title;
        m_apps[index].folder = app.folder;
    } else {
        m_apps.append(app);
        index = int(m_apps.size() - 1);
    }
    save();
    return index;
}

bool ExternalAppList::remove(int index)
{
    if (index < 0 || index >= m_apps.size())
        return false;
    m_apps.removeAt(index);
    save();
    return true;
}

int ExternalAppList::move(int index, bool up)
{
    if (index < 0 || index >= m_apps.size())
        return -1;
    const int other = up ? index - 1 : index + 1;
    // At either end the index stays the same and the list is still stored.
    if (other >= 0 && other < m_apps.size()) {
        m_apps.swapItemsAt(index, other);
        index = other;
    }
    save();
    return index;
}

} // namespace vxap
