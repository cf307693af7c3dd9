#pragma once
// The start-up step of mail: the compact "Send Mail" dialog and "Enter SMTP Server Name" become
// what the score writer runs. Installing a second time changes nothing.
void InstallMailDialogs();
