/*
 * Exercises the singleton registry with a small hierarchy (TBase, TMiddle, TLeaf) and unrelated
 * classes whose Init and Done append to a shared journal, so each test can see which class was
 * created, initialised and torn down, and in what order. Tests register substitutes, fetch through
 * _Instance and compare identities, ClassName results, InstanceNames and SubstitutionLines. The
 * guard and error texts are captured through messageOf, and FinalizeSingletons is called mid-test
 * where shutdown order or a fresh registry is under test.
 */
#include "core/SingletonTestSupport.h"
#include "core/uSingleton.h"

#include <QStringList>

namespace {

// A small family of singleton classes that record their life in a journal.
QStringList journal;

class TBase : public TSingleton {
    QGT_SINGLETON(TBase, TSingleton)
protected:
    // ClassName goes through the virtual ClassType, so a TMiddle or TLeaf created in place of
    // TBase records its own name here, for example "init TMiddle".
    void Init() override { journal << QStringLiteral("init ") + ClassName(); }
    void Done() override { journal << QStringLiteral("done ") + ClassName(); }
};

class TMiddle : public TBase {
    QGT_SINGLETON(TMiddle, TBase)
};

class TLeaf : public TMiddle {
    QGT_SINGLETON(TLeaf, TMiddle)
};

class TOther : public TSingleton {
    QGT_SINGLETON(TOther, TSingleton)
protected:
    void Init() override { journal << QStringLiteral("init TOther"); }
    void Done() override { journal << QStringLiteral("done TOther"); }
};

class TFailingInit : public TSingleton {
    QGT_SINGLETON(TFailingInit, TSingleton)
protected:
    // This is not an ESingletonError, so CreateInstance deletes the half-made object and rethrows
    // it unchanged to the _Instance caller.
    void Init() override { throw std::runtime_error("no resources"); }
};

// Fetches another singleton while being shut down.
class TNeedsOtherAtDone : public TSingleton {
    QGT_SINGLETON(TNeedsOtherAtDone, TSingleton)
protected:
    // This runs while DestroyInstances drains its list. TOther is created and pushed after this
    // object was popped, and the loop destroys it on a later pass.
    void Done() override { TOther::_Instance(); }
};

// Each definition links the metaclass to its parent's StaticClass, which is the chain InheritsFrom
// walks when RegisterSubstitute checks a pair.
QGT_DEFINE_SINGLETON(TBase, TSingleton)
QGT_DEFINE_SINGLETON(TMiddle, TBase)
QGT_DEFINE_SINGLETON(TLeaf, TMiddle)
QGT_DEFINE_SINGLETON(TOther, TSingleton)
QGT_DEFINE_SINGLETON(TFailingInit, TSingleton)
QGT_DEFINE_SINGLETON(TNeedsOtherAtDone, TSingleton)

class SingletonTest : public FreshSingletonsTest {
protected:
    void SetUp() override
    {
        FreshSingletonsTest::SetUp();
        // The journal outlives each test, so it is emptied after the fixture's own SetUp.
        journal.clear();
    }
};

// Returns the text of the ESingletonError that action throws. It returns a marker when nothing is
// thrown, so the comparison fails with a readable value. Any other exception type passes through.
QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ESingletonError &e) {
        return e.message();
    }
    return QStringLiteral("<no ESingletonError>");
}

} // namespace

TEST_F(SingletonTest, InstanceIsCreatedOnceAndInitialisedOnce)
{
    TBase &first = TBase::_Instance();
    TBase &second = TBase::_Instance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.ClassName(), "TBase");
    EXPECT_EQ(journal, QStringList{"init TBase"});
}

TEST_F(SingletonTest, ClassWithoutSubstituteCreatesThatVeryClass)
{
    // ResolveClass only matches entries whose base name equals the class asked for, so a TBase
    // entry leaves TOther and TLeaf untouched.
    SingletonRegistry().RegisterSubstitute(TMiddle::StaticClass(), TBase::StaticClass());
    EXPECT_EQ(TOther::_Instance().ClassName(), "TOther");
    EXPECT_EQ(TLeaf::_Instance().ClassName(), "TLeaf");
}

TEST_F(SingletonTest, BaseAndSubstituteYieldTheSameObjectOfTheSubstituteClass)
{
    SingletonRegistry().RegisterSubstitute(TMiddle::StaticClass(), TBase::StaticClass());
    TBase &viaBase = TBase::_Instance();
    TMiddle &viaDerived = TMiddle::_Instance();
    // Both calls resolve to TMiddle, and InstanceOf keys by the resolved name, so the second call
    // finds the first entry.
    EXPECT_EQ(&viaBase, static_cast<TBase *>(&viaDerived));
    EXPECT_EQ(viaBase.ClassName(), "TMiddle");
    EXPECT_EQ(SingletonRegistry().InstanceNames(), QStringList{"TMiddle"});
}

TEST_F(SingletonTest, ChainOfSubstitutionsIsFollowedToItsEnd)
{
    // TLeaf entered for TMiddle, TMiddle entered for TBase: asking for TBase gives TLeaf.
    SingletonRegistry().RegisterSubstitute(TMiddle::StaticClass(), TBase::StaticClass());
    SingletonRegistry().RegisterSubstitute(TLeaf::StaticClass(), TMiddle::StaticClass());
    // TBase finds TBase=TMiddle, the recursion on TMiddle finds TMiddle=TLeaf, and TLeaf has no
    // entry, so the chain ends there.
    EXPECT_EQ(&SingletonRegistry().ResolveClass(TBase::StaticClass()), &TLeaf::StaticClass());
    EXPECT_EQ(TBase::_Instance().ClassName(), "TLeaf");
    EXPECT_EQ(&TBase::_Instance(), static_cast<TBase *>(&TLeaf::_Instance()));
}

TEST_F(SingletonTest, ClassEnteredForItselfBehavesAsNeverEntered)
{
    // Accepted because InheritsFrom counts the class itself. ResolveClass sees derived equal to
    // base and returns it without recursing.
    SingletonRegistry().RegisterSubstitute(TBase::StaticClass(), TBase::StaticClass());
    EXPECT_EQ(&SingletonRegistry().ResolveClass(TBase::StaticClass()), &TBase::StaticClass());
    EXPECT_EQ(TBase::_Instance().ClassName(), "TBase");
}

TEST_F(SingletonTest, OnlyTheFirstSubstituteForABaseCounts)
{
    SingletonRegistry().RegisterSubstitute(TMiddle::StaticClass(), TBase::StaticClass());
    // Both lines are stored, but ResolveClass returns at the first entry for TBase, so the TLeaf
    // line is never reached.
    SingletonRegistry().RegisterSubstitute(TLeaf::StaticClass(), TBase::StaticClass());
    EXPECT_EQ(SingletonRegistry().SubstitutionLines(), (QStringList{"TBase=TMiddle", "TBase=TLeaf"}));
    EXPECT_EQ(TBase::_Instance().ClassName(), "TMiddle");
}

TEST_F(SingletonTest, SubstituteThatDoesNotInheritIsRefusedWithItsText)
{
    const QString text =
        messageOf([] { SingletonRegistry().RegisterSubstitute(TOther::StaticClass(), TBase::StaticClass()); });
    EXPECT_EQ(text, "TOther Tried to register asTBase, But TOther does not inherit from TBase!");
    // The pair is refused before push_back, so nothing is recorded.
    EXPECT_TRUE(SingletonRegistry().SubstitutionLines().isEmpty());
    // A base is not a substitute for its own derived class either.
    EXPECT_THROW(SingletonRegistry().RegisterSubstitute(TBase::StaticClass(), TLeaf::StaticClass()), ESingletonError);
}

TEST_F(SingletonTest, CreateGuardRefusesWithItsText)
{
    EXPECT_EQ(messageOf([] { TBase::Create(); }),
              "A Client tried to instantiate TBase by calling 'Create' The client should use 'TBase._Instance'!");
    // The guard throws without touching the registry.
    EXPECT_TRUE(SingletonRegistry().InstanceNames().isEmpty());
}

TEST_F(SingletonTest, FreeGuardRefusesWithItsTextAndKeepsTheInstance)
{
    SingletonRegistry().RegisterSubstitute(TMiddle::StaticClass(), TBase::StaticClass());
    TBase &instance = TBase::_Instance();
    // Free names the created class, TMiddle, not TBase, the static type of the reference.
    EXPECT_EQ(
        messageOf([&] { instance.Free(); }),
        "A Client tried to free TMiddle by using 'Free'. TMiddle is a Singleton and Should not be freed manually!");
    EXPECT_EQ(&TBase::_Instance(), &instance);
    // Free only throws: Done never ran and the object stays registered.
    EXPECT_EQ(journal, QStringList{"init TMiddle"});
}

TEST_F(SingletonTest, ShutdownDestroysInReverseOrderOfCreationAndStartsAfresh)
{
    TOther::_Instance();
    TBase::_Instance();
    FinalizeSingletons();
    // DestroyInstances pops from the back, so the newer TBase is done first.
    EXPECT_EQ(journal, (QStringList{"init TOther", "init TBase", "done TBase", "done TOther"}));

    // After the shutdown the registry is new: no substitutions, new instances.
    journal.clear();
    // FinalizeSingletons deleted the registry with its substitution list, and SingletonRegistry
    // allocates a new, empty one.
    EXPECT_TRUE(SingletonRegistry().SubstitutionLines().isEmpty());
    TBase::_Instance();
    EXPECT_EQ(journal, QStringList{"init TBase"});
}

TEST_F(SingletonTest, SingletonFetchedDuringShutdownIsDestroyedToo)
{
    TNeedsOtherAtDone::_Instance();
    FinalizeSingletons();
    // TNeedsOtherAtDone keeps no journal, so only TOther's init during shutdown and its done on a
    // later pass appear.
    EXPECT_EQ(journal, (QStringList{"init TOther", "done TOther"}));
    EXPECT_TRUE(SingletonRegistry().InstanceNames().isEmpty());
}

TEST_F(SingletonTest, FailingInitLeavesNoInstanceBehind)
{
    EXPECT_THROW(TFailingInit::_Instance(), std::runtime_error);
    // InstanceOf pushes an entry only after CreateInstance returns, so nothing remains.
    EXPECT_TRUE(SingletonRegistry().InstanceNames().isEmpty());
}

TEST_F(SingletonTest, SubstitutionLookupIgnoresLetterCase)
{
    SingletonRegistry().RegisterSubstitute(TMiddle::StaticClass(), TBase::StaticClass());
    // Only the letter case of the name differs. Its null allocate does not matter, because only
    // ResolveClass is called.
    const TClass sameNameOtherCase{"tbase", &TSingleton::StaticClass(), nullptr};
    EXPECT_EQ(&SingletonRegistry().ResolveClass(sameNameOtherCase), &TMiddle::StaticClass());
}

TEST_F(SingletonTest, ClassThatCanNotBeInstantiatedIsReported)
{
    // TSingleton's metaclass has a null allocate, so CreateInstance throws before allocating.
    EXPECT_THROW(SingletonRegistry().InstanceOf(TSingleton::StaticClass()), ESingletonError);
}
