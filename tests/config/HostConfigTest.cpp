#include "host/config/HostConfig.h"

#include <gtest/gtest.h>

TEST(HostConfig, Placeholder)
{
    EXPECT_EQ(brivo::host::createContext().config.identifier, "app.brivo");
}
