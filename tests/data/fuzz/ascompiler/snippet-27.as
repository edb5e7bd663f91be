switch ("1") { case 1: trace("loose"); break; default: trace("strict"); }
