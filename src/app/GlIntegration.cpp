/*
 * The constructor sets the variable only where the environment has none, and the destructor
 * removes only that.
 */
#include "app/GlIntegration.h"

#include <QByteArray>

GlIntegrationLeftOut::GlIntegrationLeftOut()
{
    if (qEnvironmentVariableIsSet(VARIABLE))
        return;
    qputenv(VARIABLE, QByteArrayLiteral("none"));
    m_set = true;
}

GlIntegrationLeftOut::~GlIntegrationLeftOut()
{
    if (m_set)
        qunsetenv(VARIABLE);
}
