// Reads the bundle's VST3 factory directly, the way a host's scanner does.

#include "HostTestSupport.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <gtest/gtest.h>

namespace
{
    using namespace Steinberg;

    using GetFactoryProc = IPluginFactory* (PLUGIN_API*)();

    // Casting each byte through unsigned char stops values from 0x80 up from sign-extending: 0xAB
    // gives "AB", not "FFFFFFAB". Padding turns 0x01 into "01", so 16 bytes come out as 32
    // characters.
    juce::String hexOf (const TUID cid)
    {
        juce::String s;
        for (int i = 0; i < 16; ++i)
            s << juce::String::toHexString ((int) (unsigned char) cid[i]).paddedLeft ('0', 2).toUpperCase();
        return s;
    }

    // Follows the VST3 bundle layout for 64-bit x86 Linux: a bundle X.vst3 has to hold
    // Contents/x86_64-linux/X.so.
    juce::File libraryInBundle()
    {
        return hosttest::bundle().getChildFile ("Contents/x86_64-linux")
                                 .getChildFile (hosttest::bundle().getFileNameWithoutExtension() + ".so");
    }

    // Loads the library and takes two references to its factory for each test. When an ASSERT in
    // SetUp fails, the test body is skipped but TearDown still runs, so both pointers start as
    // null and are checked before their release.
    struct FactoryFixture : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (libraryInBundle().existsAsFile()) << libraryInBundle().getFullPathName();
            ASSERT_TRUE (library.open (libraryInBundle().getFullPathName()));

            auto getFactory = (GetFactoryProc) library.getFunction ("GetPluginFactory");
            ASSERT_NE (getFactory, nullptr);
            factory = getFactory();
            ASSERT_NE (factory, nullptr);

            void* queried = nullptr;
            // A successful queryInterface adds a reference, so factory2 is released in addition to
            // factory.
            ASSERT_EQ (factory->queryInterface (IPluginFactory2::iid, &queried), kResultOk);
            factory2 = static_cast<IPluginFactory2*> (queried);
        }

        void TearDown() override
        {
            if (factory2 != nullptr) factory2->release();
            if (factory != nullptr) factory->release();
        }

        // Closed when the fixture is destroyed, after TearDown has released both factories; their
        // release() code lives in this library.
        juce::DynamicLibrary library;
        IPluginFactory* factory = nullptr;
        IPluginFactory2* factory2 = nullptr;
    };
}

TEST_F (FactoryFixture, FactoryInfoNamesTheVendorOnly)
{
    PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Zentrope");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_NE (info.flags & PFactoryInfo::kUnicode, 0);
}

TEST_F (FactoryFixture, PublishesTheComponentAndItsControllerWithTheirClassIds)
{
    ASSERT_EQ (factory->countClasses(), 2);

    struct Expected { const char* category; const char* cid; };
    const Expected expected[] = {
        { "Audio Module Class",         "ABCDEF019182FAEB5A74527051783437" },
        { "Component Controller Class", "ABCDEF011234ABCD5A74527051783437" },
    };

    for (int i = 0; i < 2; ++i)
    {
        // PClassInfo2 carries the vendor, version, SDK version and subcategories that the plain
        // PClassInfo lacks, hence the IPluginFactory2 query in SetUp.
        PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);
        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_EQ (hexOf (info.cid), expected[i].cid);
        EXPECT_STREQ (info.name, "Zentrope Quillfold");
        EXPECT_STREQ (info.vendor, "Zentrope");
        EXPECT_STREQ (info.version, "0.37.0");
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.12");
        EXPECT_STREQ (info.subCategories, "Instrument|Synth");
        EXPECT_EQ (info.classFlags, 2u);
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
    }
}
