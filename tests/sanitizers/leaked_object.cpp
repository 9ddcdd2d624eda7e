// An object of ours with a child, never deleted: run under LeakSanitizer
// with the tests' suppressions, it must be reported, by the function that
// made it.
#include <QGuiApplication>
#include <QObject>

namespace {

void makeAnObjectAndForgetIt()
{
    auto *owner = new QObject;
    new QObject(owner);
}

} // namespace

int main(int argc, char **argv)
{
    // The platform's own blocks, which the suppressions name, are there too.
    QGuiApplication application(argc, argv);
    makeAnObjectAndForgetIt();
    return 0;
}
