-- The rows a new database needs: the administrator, the main settings, the
-- calendars and languages, the administrator's action list and rights, and the
-- usual rows of the code tables.

-- The administrator is person 1 of the registry. The account's password is
-- left NULL: while it is empty, the login stores the Argon2id hash of the
-- default password (a program setting) for this account.
INSERT INTO person (code_person, name_person, fname, lname, active, code_relation, up_code_person,
                    code_sex, code_job, code_education, code_group, code_sub_group, code_location,
                    Code_Work_Status, Code_Company, Code_ActiveType, Code_CreateType,
                    under_support_Code, Membership_Fee, country, description)
VALUES (1, 'مدیر سیستم', 'مدیر', 'سیستم', 1, 0, 1,
        0, 0, 0, 0, 0, 0,
        -2, -2, 1, -1,
        0, 0, '0', 'حساب مدیر سیستم');

INSERT INTO users (code_person, username, password, ab_admin) VALUES (1, 'a', NULL, 1);

INSERT INTO calendar (code_calendar, name_calendar, active) VALUES
    (1, 'میلادی', 1),
    (2, 'شمسی', 1);

INSERT INTO language (code_language, name_language, active) VALUES
    (1, 'فارسی', 1),
    (2, 'English', 1);

INSERT INTO main_setting (title, tel, address, website, code_person, code_language, code_calendar,
                          code_action, complexity_password, show_top_panel, show_taxitel_service,
                          show_users, show_callerid, show_setting, show_sms, show_backup,
                          show_restore, show_activity)
VALUES ('نام سازمان', '', '', '', 1, 1, 2,
        0, 0, 1, 1,
        1, 1, 1, 1, 1,
        1, 1);

-- The administrator's action list in Persian (language 1).
INSERT INTO main_language (code_lan, code_person, code_action, name_action, active, description, row_id) VALUES
    (1, 1, 1111, 'لیست اشخاص', 1, 'Person_F_Show', 1),
    (1, 1, 1112, 'پیامک', 1, 'SMS_F_Show', 2),
    (1, 1, 1113, 'نمایش تماس های ورودی', 1, 'CallerID_F_Show', 3),
    (1, 1, 1121, 'اسناد حسابداری', 1, 'Acc_F_Show', 4),
    (1, 1, 1137, 'صورتحساب خدمات', 1, 'Act_F_Show', 5),
    (1, 1, 1138, 'حضور و غیاب', 1, 'Attendance_F_Show', 6),
    (1, 1, 1139, 'سرویس های تاکسی تلفنی', 1, 'TaxiTel_Service_F_Show', 7),
    (1, 1, 1141, 'پشتیبان گیری از پایگاه داده', 1, 'Backup_DataBase', 8),
    (1, 1, 1142, 'بازیابی پایگاه داده', 1, 'Restore_DataBase', 9),
    (1, 1, 1143, 'کاربران', 1, 'Show_User_F', 10),
    (1, 1, 1144, 'تنظیمات اصلی', 1, 'Main_Setting_F_Show', 11),
    (1, 1, 1160, 'خدمات تکمیل درمان', 1, 'Sup_Ins_F_Show', 12);

-- Every right of every module for the administrator.
INSERT INTO person_access (code_person, ab_admin, ab_add, ab_del, ab_edit, ab_print, ab_report,
                           ab_AdvReport, ab_ImportExcel)
VALUES (1, 1, 1, 1, 1, 1, 1, 1, 1);

INSERT INTO sup_ins_access (code_person, ab_admin, ab_add, ab_del, ab_edit, ab_print, ab_report,
                            ab_del_oth, ab_edit_oth, ab_set_final, ab_set_un_final)
VALUES (1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);

INSERT INTO service_access (code_person, ab_admin, ab_add, ab_del, ab_edit, ab_print, ab_report)
VALUES (1, 1, 1, 1, 1, 1, 1);

INSERT INTO taxitel_access (code_person, ab_admin, ab_add, ab_del, ab_edit, ab_print, ab_report)
VALUES (1, 1, 1, 1, 1, 1, 1);

INSERT INTO callerid_setting (code_person, ab_admin, On_Enter_New_Service, On_Enter_Search_Person,
                              On_New_Call_Select_Person, Show_Address_Tel)
VALUES (1, 1, 0, 1, 1, 0);

INSERT INTO attendance_setting (code_person, Form_Height, Form_Width, Form_Top, Form_Left)
VALUES (1, 0, 0, -1, -1);

-- Person code tables. Relation 0 is the head of household; 1, 2, 3 and 8 are
-- the spouse and children, 4 and 5 the parents (the statistics group them so).
INSERT INTO person_relation (code_relation, name_relation) VALUES
    (0, 'سرپرست'),
    (1, 'همسر'),
    (2, 'پسر'),
    (3, 'دختر'),
    (4, 'پدر'),
    (5, 'مادر'),
    (6, 'برادر'),
    (7, 'خواهر'),
    (8, 'فرزند خوانده'),
    (9, 'سایر'),
    (10, 'نوه');

INSERT INTO person_sex (code_sex, name_sex) VALUES
    (1, 'مرد'),
    (2, 'زن');

INSERT INTO person_education (code_education, name_education) VALUES
    (1, 'بی سواد'),
    (2, 'ابتدایی'),
    (3, 'سیکل'),
    (4, 'دیپلم'),
    (5, 'کاردانی'),
    (6, 'کارشناسی'),
    (7, 'کارشناسی ارشد'),
    (8, 'دکترا');

INSERT INTO person_job (code_job, name_job) VALUES
    (1, 'کارمند'),
    (2, 'کارگر'),
    (3, 'آزاد'),
    (4, 'بازنشسته'),
    (5, 'خانه دار'),
    (6, 'محصل'),
    (7, 'دانشجو'),
    (8, 'بیکار');

-- -1 is the status whose persons have no workplace and no company (retired).
INSERT INTO person_Work_Status (code_Work_Status, name_Work_Status) VALUES
    (-1, 'بازنشسته'),
    (1, 'رسمی'),
    (2, 'پیمانی'),
    (3, 'قراردادی'),
    (4, 'شرکتی');

INSERT INTO person_Company (Code_Copany, Name_Company) VALUES
    (-1, 'بدون شرکت');

-- 1 is active; every other code is a reason of inactivity.
INSERT INTO person_AvtiveType (Code_Activetype, Name_Activetype) VALUES
    (1, 'فعال'),
    (2, 'فوت'),
    (3, 'انصراف'),
    (4, 'قطع همکاری'),
    (5, 'عدم پرداخت حق عضویت');

INSERT INTO person_CreateType (Code_Createtype, Name_Createtype) VALUES
    (1, 'عضویت جدید'),
    (2, 'انتقال از واحد دیگر'),
    (3, 'تولد فرزند'),
    (4, 'ازدواج');

-- The expert and technician lists start unrestricted (all persons).
INSERT INTO person_class (name_class, code_group, driver_code_group, code_sub_group) VALUES
    ('expert', 0, 0, 0),
    ('technician', 0, 0, 0);

-- Claims: document types, section types, the registration window.
INSERT INTO sup_ins_type (code_type, name_type) VALUES
    (-2, 'داروخانه'),
    (-1, 'دندانپزشکی'),
    (1, 'اسناد گروهی'),
    (2, 'اسناد مراکز طرف قرارداد'),
    (3, 'معرفی نامه'),
    (4, 'اسناد متفرقه');

INSERT INTO sup_ins_service_type (code_type, name_type) VALUES
    (501, 'سرپایی و پاراکلینیک');

INSERT INTO sup_ins_itm_setting (limit_date_f, limit_date_t, name_str_bank, hesab_bardasht)
VALUES ('1397/05/01', '1410/07/01', '', '');

-- Clinic and dispatch settings: one row each, every switch off.
INSERT INTO insurance (code_insurance, name_insurance, active) VALUES
    (1, 'تامین اجتماعی', 1),
    (2, 'خدمات درمانی', 1),
    (3, 'نیروهای مسلح', 1);

INSERT INTO attendance_config (code_sms, sms_parents, show_person_image) VALUES (0, 0, 0);

INSERT INTO taxitel_setting (code_user, darsad) VALUES (0, 0);

INSERT INTO taxitel_config (code_sms, sms_person) VALUES (0, 0);
