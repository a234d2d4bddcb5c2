/*
 * Keeps the installed report templates in step with the shipped defaults without overwriting
 * edits. A template path is made relative to the FR folder; that relative path both locates the
 * shipped file and keys a JSON manifest of content hashes. Comparing the hashes of the shipped
 * file, the file in place and the manifest entry decides whether to copy, replace or leave it.
 */
#include "TemplateFiles.h"

#include <AppPaths.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace zz::TemplateFiles {

namespace {

QString frFolder()
{
    // cleanPath drops a closing slash, so one is added; the prefix test in relativeToFr then
    // cannot match a sibling folder such as FR2.
    return QDir::cleanPath(AppPaths::inAppFolder(QStringLiteral("FR"))) + QLatin1Char('/');
}

QString relativeToFr(const QString& templatePath)
{
    const QString clean = QDir::cleanPath(QString(templatePath).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QString fr = frFolder();
    if (!clean.startsWith(fr))
        return {};
    return clean.mid(fr.size());
}

QByteArray hashOf(const QByteArray& content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

QByteArray readAll(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

QString manifestPath()
{
    return frFolder() + QStringLiteral(".installed");
}

QJsonObject readManifest()
{
    bool ok = false;
    const QByteArray content = readAll(manifestPath(), &ok);
    // A missing or malformed manifest counts as empty, so files in place are then taken as edited
    // unless they equal the shipped ones.
    return ok ? QJsonDocument::fromJson(content).object() : QJsonObject();
}

void writeManifest(const QJsonObject& manifest)
{
    QSaveFile f(manifestPath());
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(manifest).toJson());
        f.commit();
    }
}

bool install(const QString& target, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QSaveFile writes to a temporary file and swaps it in on commit, so a failed write leaves the
    // old template whole.
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(content);
    return f.commit();
}

} // namespace

QString path(const QString& module, const QString& name)
{
    return AppPaths::inAppFolder(QStringLiteral("FR/") + module + QLatin1Char('/') + name +
                                 QLatin1String(kExtension));
}

QString shippedFor(const QString& templatePath)
{
    const QString rel = relativeToFr(templatePath);
    if (rel.isEmpty() || rel.startsWith(QLatin1String("..")))
        return {};
    const QString shipped = AppPaths::shareFolder() + QStringLiteral("templates/") + rel;
    return QFileInfo::exists(shipped) ? shipped : QString();
}

bool ensureInstalled(const QString& templatePath)
{
    const QString shipped = shippedFor(templatePath);
    if (shipped.isEmpty())
        return QFileInfo::exists(templatePath);
    bool ok = false;
    const QByteArray shippedContent = readAll(shipped, &ok);
    if (!ok)
        return QFileInfo::exists(templatePath);
    const QString key = relativeToFr(templatePath);
    QJsonObject manifest = readManifest();
    const QByteArray shippedHash = hashOf(shippedContent);

    bool present = false;
    const QByteArray current = readAll(templatePath, &present);
    if (!present) {
        if (!install(templatePath, shippedContent))
            return false;
        manifest.insert(key, QString::fromLatin1(shippedHash));
        writeManifest(manifest);
        return true;
    }
    const QByteArray currentHash = hashOf(current);
    if (currentHash == shippedHash) {
        // Records a file that matches but was not noted, so that the next shipped change can
        // replace it.
        if (manifest.value(key).toString() != QString::fromLatin1(shippedHash)) {
            manifest.insert(key, QString::fromLatin1(shippedHash));
            writeManifest(manifest);
        }
        return true;
    }
    // Replaced only when it is still exactly what the program put there.
    if (manifest.value(key).toString().toLatin1() == currentHash && install(templatePath, shippedContent)) {
        // If A was installed and B is now shipped, a file still hashing to A becomes B and is
        // recorded as B; one edited to C stays. When replacing fails the old file remains in
        // place, hence true either way.
        manifest.insert(key, QString::fromLatin1(shippedHash));
        writeManifest(manifest);
    }
    return true;
}

} // namespace zz::TemplateFiles
