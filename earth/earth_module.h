// Registers the Earth effect's asset and transition classes in the class table, once.
#pragma once

void RegisterEarthModule();
