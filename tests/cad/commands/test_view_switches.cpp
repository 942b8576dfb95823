// The view's switches and a script's session on the view, on their own.

#include "cad/commands/ScriptSession.h"
#include "cad/commands/ViewSwitches.h"
#include "core/settings/COpzioni.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewSwitches, StoredSwitchesMapBothWaysAndTheChosenKindsAreInForce)
{
    CSnapSwitches stored;
    stored.AbilitaObjectSnap = 0;
    stored.TipoObjectSnap = 0x12;
    stored.AbilitaGridSnap = 1;
    stored.AbilitaPolarSnap = 1;
    stored.AbilitaSmartPolarSnap = 0;
    stored.AbilitaSmartPolarSnap45 = 1;
    stored.AbilitaRadialSnap = 1;
    stored.AbilitaSnapOrto = 1;
    ViewSwitches view;
    // Loads the stored kinds into both masks: userSnapMask keeps the user's choice and snapMask is
    // the one in force.
    view.Take(stored);
    EXPECT_EQ(view.objectSnap, 0);
    EXPECT_EQ(view.userSnapMask, 0x12);
    EXPECT_EQ(view.snapMask, 0x12);
    // Adding the switches checks five at once: with values of 0 or 1 the sum is 5 only if each is
    // on.
    EXPECT_EQ(view.gridSnap + view.polarSnap + view.smartPolar45 + view.radialSnap + view.ortho, 5);
    EXPECT_EQ(view.smartPolar, 0);

    CSnapSwitches back;
    view.Put(back);
    EXPECT_EQ(back.AbilitaObjectSnap, 0);
    EXPECT_EQ(back.TipoObjectSnap, 0x12);
    EXPECT_EQ(back.AbilitaGridSnap, 1);
    EXPECT_EQ(back.AbilitaPolarSnap, 1);
    EXPECT_EQ(back.AbilitaSmartPolarSnap, 0);
    EXPECT_EQ(back.AbilitaSmartPolarSnap45, 1);
    EXPECT_EQ(back.AbilitaRadialSnap, 1);
    EXPECT_EQ(back.AbilitaSnapOrto, 1);
}

TEST(ViewSwitches, SuspendedModesComeBackOnceAndASecondSuspendKeepsTheFirst)
{
    ViewSwitches s;
    s.polarSnap = 1;
    s.ortho = 1;
    s.SuspendSnapModes();
    EXPECT_EQ(s.polarSnap + s.smartPolar + s.ortho, 0);
    // Turned on while suspended, then suspended again: the first values stay aside.
    s.smartPolar = 1;
    s.SuspendSnapModes();
    // smartPolar goes back to 0, its value at the first suspend, although it was turned on in
    // between.
    s.RestoreSnapModes();
    EXPECT_EQ(s.polarSnap, 1);
    EXPECT_EQ(s.smartPolar, 0);
    EXPECT_EQ(s.ortho, 1);
    // Nothing aside: a restore changes nothing.
    s.ortho = 0;
    s.RestoreSnapModes();
    EXPECT_EQ(s.ortho, 0);
}

TEST(ViewSwitches, ForcedKindsLastUntilTheUserKindsAreRestored)
{
    ViewSwitches s;
    s.userSnapMask = s.snapMask = 0x3;
    s.gridSnap = s.polarSnap = s.radialSnap = s.ortho = s.rasterSnap = 1;
    // Replaces only the mask in force and keeps the user's mask for the restore. The grid, polar,
    // radial and ortho switches go off as well, since they would compete with the forced kind.
    s.ForceObjectSnap(0x40);
    EXPECT_EQ(s.snapMask, 0x40);
    EXPECT_EQ(s.userSnapMask, 0x3);
    EXPECT_EQ(s.gridSnap + s.polarSnap + s.radialSnap + s.ortho, 0);
    EXPECT_EQ(s.rasterSnap, 1) << "the background image's pixels are no object snap";
    s.RestoreUserSnapMask();
    EXPECT_EQ(s.snapMask, 0x3);

    // Flips one bit in both masks: 0x3 without 0x2 leaves 0x1.
    s.ToggleSnapKind(0x2);
    EXPECT_EQ(s.userSnapMask, 0x1);
    EXPECT_EQ(s.snapMask, 0x1);
    s.AllSnapsOff();
    EXPECT_EQ(s.userSnapMask + s.snapMask + s.rasterSnap + s.gridSnap + s.polarSnap + s.smartPolar + s.ortho +
                  s.radialSnap,
              0);
    EXPECT_EQ(s.objectSnap, 1) << "the whole object snap keeps its own switch";
}

TEST(ScriptSession, AWaitEndsOnceByAnAnswerOrACancel)
{
    int ended = 0;
    int stopped = 0;
    ScriptSession session;
    // The first callback runs when an open wait ends, the second when a running script is told to
    // stop.
    session.SetLink({[&] { ++ended; }, [&] { ++stopped; }});
    EXPECT_TRUE(session.IsWaitOver()) << "no wait open";

    session.BeginWait();
    EXPECT_FALSE(session.IsWaitOver());
    session.EndWait();
    session.EndWait();
    EXPECT_EQ(ended, 1) << "only an open wait wakes the script";
    EXPECT_TRUE(session.IsWaitOver());
    EXPECT_TRUE(session.WasAnswered());

    session.BeginWait();
    session.Cancel();
    // A cancel wakes the script just as an answer does; only WasAnswered tells the two apart.
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(session.IsWaitOver());
    EXPECT_FALSE(session.WasAnswered());
    session.BeginWait();
    EXPECT_TRUE(session.WasAnswered()) << "a new wait forgets the cancel";

    // Stop reaches a running script once; without one it does nothing.
    session.Stop();
    EXPECT_EQ(stopped, 0);
    session.running = 1;
    session.Stop();
    session.Stop();
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(session.stop, 1);
    // The third ending is the wait opened just above: stopping the script closes it too, so the
    // script is not left waiting, and the repeated Stop adds nothing.
    EXPECT_EQ(ended, 3);
}

}  // namespace
