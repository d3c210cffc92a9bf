#include "frame/instance_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/child_process.h"

namespace tb::frame {
namespace {

namespace fs = std::filesystem;

// 0 when opening the lock file is refused for want of access, named as such, and nothing held.
int refusedForAccess(const fs::path& file) {
    InstanceLock lock;
    const InstanceLock::Result r = lock.acquire(file);
    const bool named = lock.error().find("Permission denied") != std::string::npos;
    return r == InstanceLock::Result::NoAccess && named && !lock.held() ? 0 : 1;
}

// The same as an ordinary user; 2 when the process could not become one.
TB_CHILD(RefusedForAccessAsNobody, link) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 2;
    return refusedForAccess(link.arg(0));
}

class InstanceLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tb_lock_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST(LockFileName, ModuleMachineAndUser) {
    EXPECT_EQ(lockFileName("SIGN", {"PC7", "clerk"}), "SIGNPC7 # clerk.dbf");
    // Names from outside never reach another folder.
    EXPECT_EQ(lockFileName("SIGN", {"PC7", "../x/y"}), "SIGNPC7 # .._x_y.dbf");
    EXPECT_EQ(lockFileName("", {"..", "a\\b"}), "_. # a_b.dbf");
}

TEST_F(InstanceLockTest, SecondStartForSameMachineAndUserIsRefused) {
    const fs::path file = dir / lockFileName("SIGN", {"PC7", "clerk"});
    InstanceLock first;
    ASSERT_EQ(first.acquire(file), InstanceLock::Result::Held);
    EXPECT_TRUE(fs::exists(file));
    InstanceLock second;
    EXPECT_EQ(second.acquire(file), InstanceLock::Result::AlreadyRunning);
    EXPECT_FALSE(second.held());
    // Once the first has ended the name is free again.
    first.release();
    EXPECT_EQ(second.acquire(file), InstanceLock::Result::Held);
}

TEST_F(InstanceLockTest, OtherUserOrModuleIsNotBlocked) {
    InstanceLock clerk, boss, otherModule;
    ASSERT_EQ(clerk.acquire(dir / lockFileName("SIGN", {"PC7", "clerk"})),
              InstanceLock::Result::Held);
    EXPECT_EQ(boss.acquire(dir / lockFileName("SIGN", {"PC7", "boss"})),
              InstanceLock::Result::Held);
    EXPECT_EQ(otherModule.acquire(dir / lockFileName("CULV", {"PC7", "clerk"})),
              InstanceLock::Result::Held);
}

TEST_F(InstanceLockTest, FileLeftByCrashedRunIsOpenedAgain) {
    const fs::path file = dir / "SIGNPC7 # clerk.dbf";
    std::ofstream(file) << "";
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(file), InstanceLock::Result::Held);
    EXPECT_TRUE(lock.held());
}

TEST_F(InstanceLockTest, UncreatableFileLetsTheProgramGoOn) {
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(dir / "missing" / "SIGNPC7 # clerk.dbf"),
              InstanceLock::Result::NotCreated);
}

// A lock file this user may not open is reported as such, not as a second instance.
TEST_F(InstanceLockTest, LockFileWithoutPermissionIsNotARunningInstance) {
    const fs::path file = dir / "SIGNPC7 # clerk.dbf";
    std::ofstream(file) << "";
    fs::permissions(file, fs::perms::owner_read);
    if (::geteuid() != 0) {
        EXPECT_EQ(refusedForAccess(file), 0);
        return;
    }
    // Permissions do not bind the superuser: try as an ordinary user in a child.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    EXPECT_EQ(tbtest::runChild("RefusedForAccessAsNobody", {file.string()}), 0);
}

}  // namespace
}  // namespace tb::frame
