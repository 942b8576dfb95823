#include "ui/cam/CadCurvesEditPort.h"

EditCurvesInCad& EditCurvesInCadPort()
{
    static EditCurvesInCad port;
    return port;
}
