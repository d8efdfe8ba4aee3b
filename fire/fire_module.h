// Registers the Fire effect's asset and transition classes in the class table, once.
#pragma once

void RegisterFireModule();
