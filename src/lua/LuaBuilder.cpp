/*
 * Turns a script's text into frames for the converter: the required functions are checked first,
 * then the text is compiled, wrapped in an image, joined with the fragments file and cut. A step
 * that fails fills `refusal` or `cancelled` and returns at once, so `frames` is set only on a
 * build that got through.
 */
#include "LuaBuilder.h"

#include "RequiredFunctions.h"
#include "config/LuaReadBack.h"

namespace {

QByteArray sourceAsReadBack(const QByteArray &image)
{
    LuaSourceCollector collector;
    QString problem;
    collector.take(image, &problem);
    return collector.source();
}

} // namespace

Failure missingFunctionsRefusal(const QStringList &missing)
{
    return Failure::refused(
        UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Missing functions in your Lua script")) + QStringLiteral("!"),
        UiText::plain(missing.join(QStringLiteral(", "))));
}

LuaBuild buildLuaCode(const LuaBuildInput &input, const CancelCheck &cancelled)
{
    LuaBuild build;
    const RequiredFunctionCheck check = checkRequiredFunctions(input.code, input.isNBIoT);
    if (!check.passed) {
        build.refusal = missingFunctionsRefusal(check.missing);
        return build;
    }
    const QByteArray source = input.code.toUtf8();
    const Result<QByteArray> compiled = compileLua(source, input.compiler, cancelled);
    if (!compiled) {
        // A cancel sets no refusal, so that the caller can tell it from an error.
        build.cancelled = compiled.kind() == Failure::Kind::Stopped;
        if (!build.cancelled)
            build.refusal = compiled.failure();
        return build;
    }

    QByteArray image = assembleLuaImage(*compiled, input.dryRun ? std::nullopt : std::optional(source));
    // A missing file is no error: `bytes` and `error` are then both empty, and the image is cut as
    // it stands.
    const FragmentsFile fragments = readFragmentsFile();
    if (!fragments.error.isEmpty()) {
        build.refusal = Failure::refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Failed to read fragments file!")),
                                         UiText::plain(FRAGMENTS_FILE + QStringLiteral(": ") + fragments.error));
        return build;
    }
    if (fragments.bytes) {
        // A dry-run image has no source; it gets an empty one so that no
        // bytecode byte gives way to the padding.
        if (input.dryRun)
            image.append('\0');
        image = joinFragments(image, *fragments.bytes);
    }
    build.frames = cutIntoFrames(image);
    // Taken after the join, as the blanks that the join puts behind the source are part of a
    // read-back too.
    if (!input.dryRun)
        build.storedSource = sourceAsReadBack(image);
    if (input.dryRun)
        build.dryRunList = luaDryRunList(build.frames);
    return build;
}
