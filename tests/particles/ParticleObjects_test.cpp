// The particle UI objects in a dataset: file resolution, loading and destroying through the file properties,
// sizing the emitters, and the Space and Emitter objects finding their targets by name.
#include <gtest/gtest.h>

#include "base/hexception.h"
#include "particles/Emitter.h"
#include "particles/Space.h"
#include "particles/System.h"
#include "particles/ui/ParticleObjects.h"
#include "particles/ui/PartObjects.h"
#include "particles/ui/lumenuiparticle.h"
#include "tests/particles/ParticleFixture.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"

namespace
{

// Loads datasets from text and checks how UI objects drive the particle systems behind them.
// Particle and System objects own a loaded file and pass their size on to its emitters, while
// Space and Emitter objects only point at parts of such a system, which they look up by name
// during update. Tests therefore update the root before they examine a link, and again after a
// reset. The links must also be dropped when their target goes away, whichever object is destroyed
// first.
const char* const TWO_EMITTERS = R"(<S name="two"><Space name="main">
  <Emitter name="wide" dimensions="100,50,0" emission_rate="10" life="10"><Texture filename="../../../dot.png" name="dot"/></Emitter>
  <Emitter name="square" dimensions="50,50,0"><Texture reference="dot"/></Emitter>
</Space></S>)";

// Stacks the UI libraries on the particle fixture: they start after it and are shut down before
// it. The same two-emitter text is written to two folders at equal depth, so its picture path,
// three levels up, leads to dot.png from both.
class ParticleObjects : public particles_test::ParticleFixture
{
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        lumenui::init();
        lumenuiparticle::init();
        write("data/menus/particles/two.xml", TWO_EMITTERS);
        write("data/menus/fx/two.xml", TWO_EMITTERS);
        write("data/menus/particles/one.xml",
              "<S><Space name=\"s\"><Emitter name=\"only\" dimensions=\"0,0,0\"/></Space></S>");
    }

    void TearDown() override
    {
        lumenui::destroy();
        ParticleFixture::TearDown();
    }

    // A dataset of data/menus holding the given objects under a root of 800 x 600.
    lumenui::Dataset* load(const std::string& objects)
    {
        // Each call overwrites the same menu.dts, so a test that loads several datasets does so
        // one after the other.
        write("data/menus/menu.dts", "<Dataset><Object type=\"Container\" name=\"root\" rect=\"0,0,800,600\">" +
                                         objects + "</Object></Dataset>");
        lumenui::Dataset* dataset = new lumenui::Dataset("data/menus/menu.dts");
        dataset->load();
        return dataset;
    }
};

TEST_F(ParticleObjects, FilesResolveBesideTheDatasetAndLoadAtOnce)
{
    // filename is looked up in the particles folder beside the dataset, filepath from the
    // dataset's own folder. Object q has no size, to show that its emitters then keep the
    // dimensions from the file.
    lumenui::Dataset* dataset = load(R"(<Object type="lumenuiparticle.Particle" name="p" rect="0,0,200,100"
        filename="two.xml"/><Object type="lumenuiparticle.Particle" name="q" rect="0,0,0,0" filepath="fx/two.xml"/>)");
    auto* p = dynamic_cast<lumenuiparticle::Particle*>(dataset->getObject("p"));
    auto* q = dynamic_cast<lumenuiparticle::Particle*>(dataset->getObject("q"));
    ASSERT_NE(p->getSystem(), nullptr);
    EXPECT_EQ(p->getSystem()->getFilename(), "data/menus/particles/two.xml");
    ASSERT_NE(q->getSystem(), nullptr);
    EXPECT_EQ(q->getSystem()->getFilename(), "data/menus/fx/two.xml");
    EXPECT_EQ(q->getProperty("filename"), "");

    // Sized to the object: the first emitter spans it, the second keeps its proportion to the first.
    EXPECT_FLOAT_EQ(p->getSystem()->getEmitter("wide")->getDimensions().x, 200.0f);
    EXPECT_FLOAT_EQ(p->getSystem()->getEmitter("wide")->getDimensions().y, 100.0f);
    // The file gives 50 against the first emitter's 100 in width and 50 against 50 in height, so
    // at 200 x 100 this one becomes 100 x 100.
    EXPECT_FLOAT_EQ(p->getSystem()->getEmitter("square")->getDimensions().x, 100.0f);
    EXPECT_FLOAT_EQ(p->getSystem()->getEmitter("square")->getDimensions().y, 100.0f);
    EXPECT_FLOAT_EQ(q->getSystem()->getEmitter("wide")->getDimensions().x, 100.0f) << "a size of 0 changes nothing";
    // Each axis is handled on its own: the width follows to 400, while a height of 0 leaves the
    // earlier 100.
    p->setSize(400.0f, 0.0f);
    EXPECT_FLOAT_EQ(p->getSystem()->getEmitter("wide")->getDimensions().x, 400.0f);
    EXPECT_FLOAT_EQ(p->getSystem()->getEmitter("wide")->getDimensions().y, 100.0f);

    lumenparticle::System* first = p->getSystem();
    // filename and filepath exclude each other, so setting one empties the other. The loaded
    // system stays until both are empty.
    p->setProperty("filepath", "fx/two.xml");
    EXPECT_EQ(p->getSystem(), first) << "a new name keeps the loaded system";
    EXPECT_EQ(p->getProperty("filename"), "");
    p->setProperty("filepath", "");
    EXPECT_EQ(p->getSystem(), nullptr) << "both names empty destroy it";
    p->setProperty("always_enabled", "true");
    EXPECT_EQ(p->getProperty("always_enabled"), "1");
    // A failed load throws and leaves the object without a system, not with a half-loaded one.
    EXPECT_THROW(p->setProperty("filename", "absent.xml"), stratum::_Exception);
    EXPECT_EQ(p->getSystem(), nullptr);
}

// The emitter in one.xml has dimensions of 0, from which no proportion can be taken, so it gets
// the object's 300 x 20 directly.
TEST_F(ParticleObjects, ZeroDimensionsTakeTheObjectSize)
{
    lumenui::Dataset* dataset =
        load(R"(<Object type="lumenuiparticle.System" name="s" rect="0,0,300,20" filename="one.xml"/>)");
    auto* s = dynamic_cast<lumenuiparticle::System*>(dataset->getObject("s"));
    ASSERT_NE(s->getSystem(), nullptr);
    const planar::Vector3 dimensions = s->getSystem()->getEmitter("only")->getDimensions();
    EXPECT_FLOAT_EQ(dimensions.x, 300.0f);
    EXPECT_FLOAT_EQ(dimensions.y, 20.0f);
}

TEST_F(ParticleObjects, AParticleObjectUnderADisabledParentFreezes)
{
    lumenui::Dataset* dataset = load(R"(<Object type="Container" name="holder" rect="0,0,100,100">
        <Object type="lumenuiparticle.Particle" name="p" rect="0,0,200,100" filename="two.xml"/></Object>)");
    auto* p = dynamic_cast<lumenuiparticle::Particle*>(dataset->getObject("p"));
    lumenparticle::Space* space = p->getSystem()->getSpace("main");
    // The wide emitter makes 10 particles a second that live for 10 s. None of its particles
    // expires within this test, so an unchanged count means that the space stood still.
    dataset->getRoot()->update(0.5f);
    const int made = space->getParticles().size();
    EXPECT_GT(made, 0);
    // Only the parent is disabled; p itself remains enabled, so the freeze has to come from the
    // parent's state.
    dataset->getObject("holder")->setEnabled(false);
    dataset->getRoot()->update(0.5f);
    EXPECT_EQ(space->getParticles().size(), made);
    dataset->getObject("holder")->setEnabled(true);
    dataset->getRoot()->update(0.5f);
    EXPECT_GT(space->getParticles().size(), made);
    p->resetSystem();
    // The reset empties the space but keeps the same Space object, so the pointer taken above
    // still holds.
    EXPECT_EQ(space->getParticles().size(), 0);
}

TEST_F(ParticleObjects, SpaceAndEmitterObjectsFindTheirTargetsByName)
{
    particles_test::LogCapture log;
    lumenui::Dataset* dataset = load(R"(
        <Object type="lumenuiparticle.System" name="sys" rect="0,0,0,0" filename="two.xml"/>
        <Object type="lumenuiparticle.Space" name="space" rect="0,0,400,300" system_object="sys" space="main">
          <Object type="lumenuiparticle.Emitter" name="em" rect="150,100,100,100" space_object="space" emitter="wide"/>
        </Object>
        <Object type="ImageBox" name="picture" rect="0,0,10,10"/>
        <Object type="lumenuiparticle.Space" name="wrong" rect="0,0,10,10" system_object="picture" space="main"/>)");
    // The names are resolved in update, so before this call the Space and Emitter objects have no
    // targets.
    dataset->getRoot()->update(0.1f);
    auto* space = dynamic_cast<lumenuiparticle::Space*>(dataset->getObject("space"));
    auto* em = dynamic_cast<lumenuiparticle::Emitter*>(dataset->getObject("em"));
    auto* sys = dynamic_cast<lumenuiparticle::System*>(dataset->getObject("sys"));
    ASSERT_NE(space->getSpace(), nullptr);
    EXPECT_EQ(space->getSpace(), sys->getSystem()->getSpace("main"));
    EXPECT_TRUE(sys->getSpaceObjects().contains(space));
    ASSERT_NE(em->getEmitter(), nullptr);
    // The Emitter object's pivot is the Space object's centre: the emitter sits at the space's origin.
    EXPECT_NEAR(em->getEmitter()->getPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(em->getEmitter()->getPosition().y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(em->getEmitter()->getDimensions().x, 100.0f);
    // Moves the Emitter object 50 to the right of the Space object's centre. Drawing the Space
    // object alone passes the new position on, with no update in between.
    em->setX(200.0f);
    space->draw();
    EXPECT_NEAR(em->getEmitter()->getPosition().x, 50.0f, 1e-4f);

    // A reference to an object of the wrong type is logged and dropped, and the space name goes
    // with it, so both properties read as empty.
    EXPECT_TRUE(log.contains("Space 'wrong': referenced object 'picture' not a subclass of System!"));
    EXPECT_EQ(dataset->getObject("wrong")->getProperty("system_object"), "");
    EXPECT_EQ(dataset->getObject("wrong")->getProperty("space"), "");

    // Both links must be cleared, the emitter's as well as the space's, since they point into the
    // system that is being reset. The next update finds them again by name.
    sys->resetSystem();
    EXPECT_EQ(space->getSpace(), nullptr) << "a reset lets the Space objects look their space up again";
    EXPECT_EQ(em->getEmitter(), nullptr);
    dataset->getRoot()->update(0.1f);
    EXPECT_NE(space->getSpace(), nullptr);
    EXPECT_NE(em->getEmitter(), nullptr);
    // Destroying the System object, unlike a reset, also clears the Space object's reference to
    // it.
    dataset->destroyObjects(sys);
    EXPECT_EQ(space->getSystemObject(), nullptr);
    EXPECT_EQ(space->getSpace(), nullptr);
}

// Emitter objects beside (not inside) the Space object they refer to, so that the Space object goes first: by a
// destroy, or by an unload, which deletes objects in name order ("fire" before "fire_a").
TEST_F(ParticleObjects, EmitterObjectsLetGoOfADestroyedSpaceObject)
{
    for (const bool unload : {false, true})
    {
        // Emitter objects leave the Space object's list as they let go. Removing entries from a
        // list while walking it can go wrong at some lengths and not at others, so lengths of 1 to
        // 4 are tried.
        for (int count = 1; count <= 4; ++count)
        {
            SCOPED_TRACE(testing::Message() << count << " emitter objects, " << (unload ? "unload" : "destroy"));
            std::string objects = R"(<Object type="lumenuiparticle.System" name="sys" rect="0,0,0,0" filename="two.xml"/>
                <Object type="lumenuiparticle.Space" name="fire" rect="0,0,400,300" system_object="sys" space="main"/>)";
            for (int i = 0; i < count; ++i)
            {
                // Gives the names fire_a to fire_d, which sort after "fire", so an unload deletes
                // the Space object before them.
                objects += "<Object type=\"lumenuiparticle.Emitter\" name=\"fire_" + std::string(1, char('a' + i)) +
                           "\" rect=\"0,0,10,10\" space_object=\"fire\" emitter=\"wide\"/>";
            }
            lumenui::Dataset* dataset = load(objects);
            dataset->getRoot()->update(0.1f);
            dataset->getRoot()->update(0.1f);
            auto* fire = dynamic_cast<lumenuiparticle::Space*>(dataset->getObject("fire"));
            // Makes sure that all the links exist; without them the checks after the destroy would
            // pass for no reason.
            ASSERT_EQ(fire->getEmitterObjects().size(), count);
            if (unload)
            {
                // There is nothing left to compare after an unload. The check is that deleting the
                // emitters after their Space object does not touch the deleted one.
                dataset->unload();
                delete dataset;
                continue;
            }
            // A copy, because the list belongs to the Space object and goes with it on the next
            // line.
            harray<lumenuiparticle::Emitter*> emitters = fire->getEmitterObjects();
            dataset->destroyObjects(fire);
            for (lumenuiparticle::Emitter* emitter : emitters)
            {
                EXPECT_EQ(emitter->getSpaceObject(), nullptr) << emitter->getName();
                EXPECT_EQ(emitter->getEmitter(), nullptr) << emitter->getName();
            }
            dataset->getRoot()->update(0.1f); // looks "fire" up again and finds nothing
            dataset->getRoot()->draw();
            // The emitters still hold the name "fire", so this makes sure that the lookup in
            // update did not bring back the destroyed object.
            for (lumenuiparticle::Emitter* emitter : emitters)
            {
                EXPECT_EQ(emitter->getSpaceObject(), nullptr) << emitter->getName();
            }
            dataset->unload();
            delete dataset;
        }
    }
}

} // namespace
