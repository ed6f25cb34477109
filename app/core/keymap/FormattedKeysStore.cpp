/*
 * Holds the key labels by command id, gives none for an unknown id, and signals after each
 * replacement of the whole map.
 */
#include "app/core/keymap/FormattedKeysStore.h"

namespace brivo::app {

std::optional<std::string> FormattedKeysStore::label(const std::string& commandId) const
{
    auto it = m_keys.find(commandId);
    if (it == m_keys.end())
        return std::nullopt;
    return it->second;
}

void FormattedKeysStore::setFormattedKeys(std::map<std::string, std::string> keys)
{
    m_keys = std::move(keys);
    Q_EMIT changed();
}

} // namespace brivo::app
