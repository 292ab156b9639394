#pragma once

#include <QString>

// The programs' version, as the splash, the sign-in and the database stamp show it.
namespace quiv {

// "1.11.0049": major without leading zeros (0 gives nothing), minor at least two digits,
// revision at least four.
QString formatVersion(int major, int minor, int revision);
// This build's version in that form; the three programs share it.
QString programVersion();
// Label of the splash forms: "REV " and the version.
QString revisionLabel();

// Orders two version texts part by part as numbers ("1.9" is older than "1.10"): -1, 0 or 1.
// A text that is not a version counts as older than any version.
int compareVersions(const QString &a, const QString &b);
// True when the text is a version: numbers joined by points.
bool isVersion(const QString &text);

} // namespace quiv
