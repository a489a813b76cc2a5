#pragma once

#include <QString>

namespace DefaultExtension {
// ".txt" is appended to a path without any "." in it. The whole path is searched, folder
// names included, so a name in a folder such as "my.docs" stays without an extension.
QString appliedTo(const QString &path);
} // namespace DefaultExtension
