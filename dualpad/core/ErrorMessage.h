#pragma once

#include <QString>

namespace ErrorMessage {
// The message as the error box shows it: "." is added when the last character sorts after "."
// in byte order, which is true of every Japanese character.
QString withFullStop(const QString &message);
} // namespace ErrorMessage
